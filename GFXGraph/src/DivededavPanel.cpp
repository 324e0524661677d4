// The "Flow Graph" pane.
#include "GFXGraph/src/DivededavPanel.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
DivededavPanel::DivededavPanel(wxWindow* parent, wxAuiManager* manager, Ulvo::Core& core,
                               Ulvo::LoggerInterface* logger)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_pManager(manager)
    , m_Core(core)
    , m_pLogger(logger)
{
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
