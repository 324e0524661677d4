// The check-box group widget: which of fixed options are on, as a list of indices.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>
#include <vector>

class wxCheckBox;

namespace UlvoEditor
{
namespace Instrumentation
{
// One check box per option in a box labelled "Options"; the boxes whose index the member
// lists start checked. A click rewrites the member with the indices of every checked box in
// option order (so a saved list does not depend on the order of the toolkit's windows), then
// calls the callback; indices that name no option are dropped then.
class Instrument_MultiOption : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_MultiOption(wxWindow* parent, const std::string& name, const std::vector<std::string>& options,
                           std::vector<unsigned int>* selected, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnClicked(wxCommandEvent& event);
    // Checks the boxes whose index the member lists, and only those.
    void ShowSelection();

    std::vector<wxCheckBox*> m_CheckBoxes; // the box of each option index
    std::vector<unsigned int>* m_pSelected;
    std::function<void()> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
