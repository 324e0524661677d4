// The editor's "Flow Graph" pane; the graph canvas and its tool bar live here.
#pragma once

#include <wx/panel.h>

class wxAuiManager;

namespace Ulvo
{
class Core;
class LoggerInterface;
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// For now an empty pane that keeps the centre of the main frame.
class DivededavPanel : public wxPanel
{
public:
    DivededavPanel(wxWindow* parent, wxAuiManager* manager, Ulvo::Core& core, Ulvo::LoggerInterface* logger);

private:
    wxAuiManager* m_pManager;
    Ulvo::Core& m_Core;
    Ulvo::LoggerInterface* m_pLogger;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
