// The scrolled holder of a parameter panel.
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"

namespace UlvoEditor
{
namespace Instrumentation
{
// Wraps one InstrumenterWxPanel in a scrolling window: the panel is made a child, so wxWidgets
// destroys it with this window, and the vertical sizer stretches it over the scrolled area.
InstrumenterWxScrolledPanel::InstrumenterWxScrolledPanel(wxWindow* parent)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    m_pInstrumenter = new InstrumenterWxPanel(this, std::string(), std::function<void()>());
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pInstrumenter, 1, wxEXPAND, 0);
    SetSizer(sizer);
    SetScrollRate(10, 10);
}
} // namespace Instrumentation
} // namespace UlvoEditor
