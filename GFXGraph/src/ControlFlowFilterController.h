// The item controller of a control-flow filter.
#pragma once

#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseController.h"

#include <wx/gdicmn.h>

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class ControlFlowFilter;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterView;

// Observes its filter (ignoring the notifications) from Setup until it is destroyed.
class ControlFlowFilterController : public BaseController, public Ulvo::DiveDedav::ControlFlowFilterObserver
{
public:
    ControlFlowFilterController(BlueprintController& controller,
                                std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter);
    ~ControlFlowFilterController() override;

    // Joins the filter's observer list.
    void Setup();
    // True when its view is among them.
    bool IsAffectedBy(const ViewSelection& views) const override;

    // For a port of one of the filter's chains: a dialog at the world point asks for a new
    // name, which the port and its chained twins take (not a command); the view is laid out
    // again. Other ports: nothing. A chained empty handle throws "Null pointer exception in PortHandle".
    void AskRenamePort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle, const wxPoint& world);
    // Connects the port to a new port of the filter (the kind of the connect menu: loop
    // variable, scope input or output) as a command that goes on the undo stack when it
    // connected. Exceptions pass; nothing is refreshed. Nothing happens for an empty handle.
    void ConnectPort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle, int kind);
    // The same into the scope.
    void ConnectPort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle, Ulvo::DiveDedav::ScopeHandle scope,
                     int kind);

    ControlFlowFilterView* GetView() const { return m_pView; }
    void SetView(ControlFlowFilterView* view) { m_pView = view; }
    const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& GetFilter() const { return m_pFilter; }

private:
    void Connect(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle, Ulvo::DiveDedav::ScopeHandle scope,
                 int kind);

    ControlFlowFilterView* m_pView = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
