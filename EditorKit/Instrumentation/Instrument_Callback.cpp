// The button widget.
#include "EditorKit/Instrumentation/Instrument_Callback.h"

#include <wx/button.h>

namespace UlvoEditor
{
namespace Instrumentation
{
Instrument_Callback::Instrument_Callback(wxWindow* parent, const std::string& name, std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback))
{
    // The button is the panel's only child; without a sizer the panel takes its size.
    m_pButton = new wxButton(this, wxID_ANY, ToWxString(name), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
    m_pButton->Bind(wxEVT_BUTTON, &Instrument_Callback::OnClicked, this);
}

void Instrument_Callback::OnClicked(wxCommandEvent& /*event*/)
{
    if (m_Callback)
        m_Callback();
}
} // namespace Instrumentation
} // namespace UlvoEditor
