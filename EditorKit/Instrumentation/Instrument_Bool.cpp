// The check-box widget.
#include "EditorKit/Instrumentation/Instrument_Bool.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/checkbox.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Ties a check box to a bool that lives outside the widget, reached through a raw pointer that
// must be non-null and outlive it. A click runs OnClicked, which writes the member first and then
// calls RunCallback, so the callback already sees the new state. A stored text travels the other
// way, into the member and from there to the box, without a callback.
Instrument_Bool::Instrument_Bool(wxWindow* parent, const std::string& name, bool* value,
                                 std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pValue(value),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_pCheckBox =
        new wxCheckBox(this, wxID_ANY, ToWxString(name), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    m_pCheckBox->SetValue(*value);
    sizer->Add(m_pCheckBox, 1, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    m_pCheckBox->Bind(wxEVT_CHECKBOX, &Instrument_Bool::OnClicked, this);
}

void Instrument_Bool::OnClicked(wxCommandEvent& /*event*/)
{
    *m_pValue = m_pCheckBox->GetValue();
    RunCallback();
}

std::string Instrument_Bool::GetValueText() const
{
    return StoredText(*m_pValue);
}

void Instrument_Bool::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    // wxCheckBox::SetValue emits no wxEVT_CHECKBOX, so OnClicked does not run and the callback
    // stays silent.
    m_pCheckBox->SetValue(*m_pValue);
}

void Instrument_Bool::RunCallback()
{
    if (m_Callback)
        m_Callback();
}
} // namespace Instrumentation
} // namespace UlvoEditor
