// The item controller of a control-flow filter: renaming chained ports and connecting
// dropped connections as loop variables and scope inputs or outputs.
#include "GFXGraph/src/ControlFlowFilterController.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Port.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"

#include <wx/textdlg.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::ScopeHandle;

// The controller shares ownership of the filter from here on but does not yet observe it. Setup
// has to follow, because m_Memberships starts out with nothing joined.
ControlFlowFilterController::ControlFlowFilterController(
    BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter)
    : BaseController(controller), m_pFilter(std::move(filter)), m_Memberships(*this)
{
}

ControlFlowFilterController::~ControlFlowFilterController() = default;

void ControlFlowFilterController::Setup()
{
    // Dereferences the filter, so the constructor must have been given a non-null one.
    m_Memberships.Join(*m_pFilter, m_pFilter);
}

bool ControlFlowFilterController::IsAffectedBy(const ViewSelection& views) const
{
    return Contains(views, m_pView);
}

void ControlFlowFilterController::AskRenamePort(PortHandle<Port> handle, const wxPoint& world)
{
    // The test reads only the handle's index and owner. The handle itself is first dereferenced
    // for the name below, after ports outside the chains have been turned away.
    if (!m_pFilter->IsChainedPort(handle.GetIndex(), handle.GetOwner()))
        return;
    BlueprintView* canvas = m_pBlueprintController->GetCanvas();
    if (!canvas)
        return;
    // The canvas style turns the world point into canvas coordinates, and ClientToScreen turns
    // those into the desktop coordinates by which wx places a dialog.
    const wxPoint screen = canvas->ClientToScreen(canvas->GetStyle().ToScreen(world));
    const std::string name = (*handle).GetName();
    wxTextEntryDialog dialog(canvas, "Please enter a new name for the port", "Port renaming", WxStringFromUtf8(name),
                             wxOK | wxCANCEL, screen);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_pBlueprintController->ExecuteCommand(
        std::make_unique<CommandRenamePort>(*m_pBlueprintController, m_pFilter, handle, dialog.GetValue().utf8_string()));
}

void ControlFlowFilterController::ConnectPort(PortHandle<Port> handle, int kind)
{
    if (handle.IsEmpty())
        return;
    Connect(handle, ScopeHandle(), kind);
}

void ControlFlowFilterController::ConnectPort(PortHandle<Port> handle, ScopeHandle scope, int kind)
{
    // An empty ScopeHandle is what the other overload passes for "no scope", so letting one
    // through would make this call act like that one.
    if (handle.IsEmpty() || scope.IsEmpty())
        return;
    Connect(handle, scope, kind);
}

void ControlFlowFilterController::Connect(PortHandle<Port> handle, ScopeHandle scope, int kind)
{
    // The command makes the connection before it is handed over. Ownership moves to the blueprint
    // controller only when Connect() reports success; otherwise, or when it throws, the unique_ptr
    // destroys the command and nothing is pushed.
    auto command = std::make_unique<CommandConnectToPort>(kind, m_pFilter, handle, scope,
                                                          m_pBlueprintController->GetLogger());
    if (command->Connect())
        m_pBlueprintController->PushCommand(std::move(command));
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
