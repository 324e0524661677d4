// The radio-box widget.
#include "EditorKit/Instrumentation/Instrument_OptionAlternative.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/radiobox.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// The radio box holds the chosen index, and no copy is kept beside it. Clicking a button leads
// through OnSelected to RunCallback, which reads the index back from the control and hands it on.
// Restoring a value with SetValueText moves the selection silently, because the toolkit raises
// wxEVT_RADIOBOX for user clicks and not for SetSelection.
Instrument_OptionAlternative::Instrument_OptionAlternative(wxWindow* parent, const std::string& name,
                                                           const std::vector<std::string>& options, int selected,
                                                           std::function<void(int)> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback))
{
    // The radio box is the panel's only child; without a sizer the panel takes its size.
    m_pRadioBox = new wxRadioBox(this, wxID_ANY, ToWxString(name), wxDefaultPosition, wxDefaultSize,
                                 ToWxStrings(options), 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    if (NamesAnOption(selected, options.size()))
        m_pRadioBox->SetSelection(selected);
    m_pRadioBox->Bind(wxEVT_RADIOBOX, &Instrument_OptionAlternative::OnSelected, this);
}

void Instrument_OptionAlternative::OnSelected(wxCommandEvent& /*event*/)
{
    RunCallback();
}

std::string Instrument_OptionAlternative::GetValueText() const
{
    // The toolkit asserts on asking a box without options.
    return StoredText(m_pRadioBox->GetCount() > 0 ? m_pRadioBox->GetSelection() : wxNOT_FOUND);
}

void Instrument_OptionAlternative::SetValueText(const std::string& text)
{
    // Starting from wxNOT_FOUND means that text which yields no index fails the check below, so
    // the current button stays on.
    int selected = wxNOT_FOUND;
    ReadStoredText(text, selected);
    // An index outside the options changes nothing: with three buttons and the second on, a stored
    // 5 leaves the second on. A radio box has no cleared state to fall back to, unlike a combo
    // box.
    if (NamesAnOption(selected, m_pRadioBox->GetCount()))
        m_pRadioBox->SetSelection(selected);
}

void Instrument_OptionAlternative::RunCallback()
{
    // An empty std::function must not be called, as it would throw.
    if (m_Callback)
        m_Callback(m_pRadioBox->GetSelection());
}
} // namespace Instrumentation
} // namespace UlvoEditor
