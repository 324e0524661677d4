// The radio-box widget: one of fixed options, handed to the callback by index.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>
#include <vector>

class wxRadioBox;

namespace UlvoEditor
{
namespace Instrumentation
{
// The options as radio buttons stacked in one column, in a box titled with the name. The
// option at the given index starts selected; an index that names no option is not handed to
// the toolkit, whose radio group then keeps its first button on. A choice calls the callback
// with its index; no member is kept or written.
class Instrument_OptionAlternative : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_OptionAlternative(wxWindow* parent, const std::string& name, const std::vector<std::string>& options,
                                 int selected, std::function<void(int)> callback);

    // The value is the chosen option's index.
    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnSelected(wxCommandEvent& event);

    wxRadioBox* m_pRadioBox;
    std::function<void(int)> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
