// The check-box group widget.
#include "EditorKit/Instrumentation/Instrument_MultiOption.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Shows a list of selected option indices as one check box per option. The position of a box in
// m_CheckBoxes is its option's index, and both directions rely on it. A click rebuilds the whole
// list from the boxes and then calls back, while ShowSelection sets the boxes from the list. The
// list is held by raw pointer, so it must be non-null and outlive the widget.
Instrument_MultiOption::Instrument_MultiOption(wxWindow* parent, const std::string& name,
                                               const std::vector<std::string>& options,
                                               std::vector<unsigned int>* selected, std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pSelected(selected),
      m_Callback(std::move(callback))
{
    wxStaticBoxSizer* sizer = new wxStaticBoxSizer(wxHORIZONTAL, this, "Options");
    for (const std::string& option : options)
    {
        wxCheckBox* box = new wxCheckBox(sizer->GetStaticBox(), wxID_ANY, ToWxString(option), wxDefaultPosition,
                                         wxDefaultSize, 0, wxDefaultValidator, "check");
        sizer->Add(box, 1, wxEXPAND, 0);
        m_CheckBoxes.push_back(box);
    }
    ShowSelection();
    for (wxCheckBox* box : m_CheckBoxes)
        box->Bind(wxEVT_CHECKBOX, &Instrument_MultiOption::OnClicked, this);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

void Instrument_MultiOption::OnClicked(wxCommandEvent& /*event*/)
{
    // Scanning the boxes in order leaves the list ascending and free of duplicates. With three
    // options and a list of 2, 0, 7, ticking the middle box stores 0, 1, 2; the 7 has no box and
    // is dropped.
    std::vector<unsigned int> checked;
    for (unsigned int index = 0; index < m_CheckBoxes.size(); ++index)
        if (m_CheckBoxes[index]->GetValue())
            checked.push_back(index);
    *m_pSelected = std::move(checked);
    RunCallback();
}

void Instrument_MultiOption::ShowSelection()
{
    // All boxes are cleared first, since the list names only the ticked ones. SetValue raises no
    // click event, so the member is not rewritten here.
    for (wxCheckBox* box : m_CheckBoxes)
        box->SetValue(false);
    // An index without a box is skipped but stays in the member until the next click.
    for (unsigned int index : *m_pSelected)
        if (index < m_CheckBoxes.size())
            m_CheckBoxes[index]->SetValue(true);
}

std::string Instrument_MultiOption::GetValueText() const
{
    return StoredText(*m_pSelected);
}

void Instrument_MultiOption::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pSelected);
    ShowSelection();
}

void Instrument_MultiOption::RunCallback()
{
    if (m_Callback)
        m_Callback();
}
} // namespace Instrumentation
} // namespace UlvoEditor
