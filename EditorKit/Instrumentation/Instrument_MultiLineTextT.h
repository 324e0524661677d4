// The multi-line text widget for a std::string or std::wstring member.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <wx/textctrl.h>

#include <functional>
#include <string>

namespace UlvoEditor
{
namespace Instrumentation
{
// A text area in a fixed-pitch face; every change is stored in the member and then
// reported through the callback. Ctrl+A selects the whole text.
template <typename S>
class Instrument_MultiLineTextT : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_MultiLineTextT(wxWindow* parent, const std::string& name, S* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnTextChanged(wxCommandEvent& event);
    void OnSelectAllKey(wxKeyEvent& event);

    S* m_pValue;
    wxTextCtrl* m_pText;
    std::function<void()> m_Callback;
};

extern template class Instrument_MultiLineTextT<std::string>;
extern template class Instrument_MultiLineTextT<std::wstring>;
} // namespace Instrumentation
} // namespace UlvoEditor
