// The pop-up menu that turns a dropped connection into a loop variable or a scope input or
// output of a control-flow filter.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

#include <wx/gdicmn.h>

#include <functional>
#include <memory>

class wxMenu;
class wxWindow;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterController;

// Item identifiers: the connect kinds of the control-flow filter.
enum ConnectMenuItem : int
{
    ConnectLoopVariable = 0,
    ConnectScopeInput = 1,
    ConnectScopeOutput = 2
};

// "Loop Variable" (0) and "Scope Input" (1), or with toOutput "Loop Variable" (0) and
// "Scope Output" (2). A choice calls the controller's ConnectPort with the port, the scope
// (without it when the scope handle is empty) and the item's identifier; what that throws is
// logged and shown over the canvas.
std::unique_ptr<wxMenu> MakeMenuCtrlConnect(ControlFlowFilterController& controller,
                                            Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port,
                                            Ulvo::DiveDedav::ScopeHandle scope, bool toOutput);

// Shows a menu on the canvas at a window position (wxDefaultPosition: at the mouse) until
// the user has chosen or dismissed it.
using ConnectMenuPresenter = std::function<void(wxWindow& canvas, wxMenu& menu, const wxPoint& position)>;
// Replaces the pop-up (an empty function restores it); tests see and answer the menu there.
void SetConnectMenuPresenter(ConnectMenuPresenter presenter);
void PresentConnectMenu(wxWindow& canvas, wxMenu& menu, const wxPoint& position);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
