// The combo-box widget.
#include "EditorKit/Instrumentation/Instrument_Option.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/combobox.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// The combo box itself holds the state: GetValueText and RunCallback both ask it for the current
// selection. A user's choice passes through OnSelected to RunCallback and on to the callback.
// SetValueText changes the selection without reporting it, so a caller that wants the callback to
// know must call RunCallback afterwards.
Instrument_Option::Instrument_Option(wxWindow* parent, const std::string& name,
                                     const std::vector<std::string>& options, int selected,
                                     std::function<void(int)> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback))
{
    // The combo box is the panel's only child; without a sizer the panel takes its size.
    m_pComboBox = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, ToWxStrings(options),
                                 wxCB_READONLY, wxDefaultValidator, "comboBox");
    if (NamesAnOption(selected, options.size()))
        m_pComboBox->SetSelection(selected);
    m_pComboBox->Bind(wxEVT_COMBOBOX, &Instrument_Option::OnSelected, this);
}

void Instrument_Option::OnSelected(wxCommandEvent& /*event*/)
{
    RunCallback();
}

std::string Instrument_Option::GetValueText() const
{
    return StoredText(m_pComboBox->GetSelection());
}

void Instrument_Option::SetValueText(const std::string& text)
{
    // Starting from the current choice keeps it when ReadStoredText writes nothing.
    int selected = m_pComboBox->GetSelection();
    ReadStoredText(text, selected);
    // With three options, index 2 is selected, while 3 clears the box instead of reaching the
    // toolkit as an invalid index.
    m_pComboBox->SetSelection(NamesAnOption(selected, m_pComboBox->GetCount()) ? selected : wxNOT_FOUND);
}

void Instrument_Option::RunCallback()
{
    // Calling an empty std::function would throw, so a widget without a callback reports nothing.
    if (m_Callback)
        m_Callback(m_pComboBox->GetSelection());
}
} // namespace Instrumentation
} // namespace UlvoEditor
