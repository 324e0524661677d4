// The check-box widget for a bool member.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>

class wxCheckBox;

namespace UlvoEditor
{
namespace Instrumentation
{
// A check box labelled with the name, showing the member as it was at construction; a
// click stores the box's state in the member, then calls the callback.
class Instrument_Bool : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_Bool(wxWindow* parent, const std::string& name, bool* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnClicked(wxCommandEvent& event);

    wxCheckBox* m_pCheckBox;
    bool* m_pValue;
    std::function<void()> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
