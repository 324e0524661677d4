// The scrolled holder of a parameter panel, as a filter's floating pane shows it.
#pragma once

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"

#include <wx/scrolwin.h>

namespace UlvoEditor
{
namespace Instrumentation
{
// Scrolls in both directions, 10 pixels a step; its owner instruments an object
// through m_pInstrumenter.
class InstrumenterWxScrolledPanel : public wxScrolled<wxPanel>
{
public:
    explicit InstrumenterWxScrolledPanel(wxWindow* parent);

    InstrumenterWxPanel* m_pInstrumenter;
};
} // namespace Instrumentation
} // namespace UlvoEditor
