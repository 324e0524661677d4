// The connect menu of control-flow filters and its pop-up.
#include "GFXGraph/src/MenuCtrlConnect.h"

#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ControlFlowFilterController.h"
#include "GFXGraph/src/EventHandlerGuard.h"

#include <wx/menu.h>

#include <utility>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// Holds what the choice needs: the filter's controller, the port and, for a scope's menu, the scope.
class MenuCtrlConnect : public wxMenu
{
public:
    // Builds the menu for a dropped connection, turns the chosen item into a ConnectPort call and
    // shows menus through a replaceable presenter. The port and scope handles are kept from
    // construction until the choice arrives in OnChoice. The controller is kept as a plain
    // pointer, so it must outlive the menu.
    MenuCtrlConnect(ControlFlowFilterController& controller, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port,
                    Ulvo::DiveDedav::ScopeHandle scope, bool toOutput)
        : m_pController(&controller), m_Port(port), m_Scope(scope)
    {
        // The item identifiers double as connect kinds, which lets OnChoice pass the event's
        // identifier on unchanged.
        Append(ConnectLoopVariable, "Loop Variable", "");
        if (toOutput)
            Append(ConnectScopeOutput, "Scope Output", "");
        else
            Append(ConnectScopeInput, "Scope Input", "");
        Bind(wxEVT_MENU, &MenuCtrlConnect::OnChoice, this);
    }

private:
    void OnChoice(wxCommandEvent& event)
    {
        const int kind = event.GetId();
        // The binding covers every menu identifier, so anything that is no connect kind is stopped
        // before it reaches the controller.
        if (kind != ConnectLoopVariable && kind != ConnectScopeInput && kind != ConnectScopeOutput)
            return;
        BlueprintController& blueprintController = m_pController->GetBlueprintController();
        GuardEventHandler(blueprintController.GetCanvas(), blueprintController.GetLogger(), [&] {
            if (m_Scope.IsEmpty())
                m_pController->ConnectPort(m_Port, kind);
            else
                m_pController->ConnectPort(m_Port, m_Scope, kind);
        });
    }

    ControlFlowFilterController* m_pController;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Port;
    Ulvo::DiveDedav::ScopeHandle m_Scope;
};

// The static is built on first use, so a presenter can be set at any time, even during static
// initialisation. It starts empty, which PresentConnectMenu takes as the request for the real
// pop-up.
ConnectMenuPresenter& Presenter()
{
    static ConnectMenuPresenter presenter;
    return presenter;
}
} // namespace

std::unique_ptr<wxMenu> MakeMenuCtrlConnect(ControlFlowFilterController& controller,
                                            Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port,
                                            Ulvo::DiveDedav::ScopeHandle scope, bool toOutput)
{
    return std::make_unique<MenuCtrlConnect>(controller, port, scope, toOutput);
}

void SetConnectMenuPresenter(ConnectMenuPresenter presenter)
{
    Presenter() = std::move(presenter);
}

void PresentConnectMenu(wxWindow& canvas, wxMenu& menu, const wxPoint& position)
{
    if (Presenter())
        Presenter()(canvas, menu, position);
    else
        canvas.PopupMenu(&menu, position);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
