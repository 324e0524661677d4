// The single-line text widget for a std::string or std::wstring member.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <wx/textctrl.h>

#include <functional>
#include <string>

namespace UlvoEditor
{
namespace Instrumentation
{
// A right-aligned text field; every change of its text (each keystroke) is stored in
// the member and then reported through the callback.
template <typename S>
class Instrument_StringT : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_StringT(wxWindow* parent, const std::string& name, S* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnTextChanged(wxCommandEvent& event);

    wxTextCtrl* m_pText;
    S* m_pValue;
    std::function<void()> m_Callback;
};

extern template class Instrument_StringT<std::string>;
extern template class Instrument_StringT<std::wstring>;
} // namespace Instrumentation
} // namespace UlvoEditor
