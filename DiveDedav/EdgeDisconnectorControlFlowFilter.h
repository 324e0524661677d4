// Keeps the graph consistent while control-flow filters change their own and their scopes' ports.
#pragma once

#include "DiveDedav/BlueprintObserver.h"
#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;

// Observes every control-flow filter added to its blueprint: a port added (to the
// filter or one of its scopes) clears the validated flag, a port removed takes its
// edges along. It leaves the filters it joined and the blueprint when it is destroyed.
class EdgeDisconnectorControlFlowFilter : public BlueprintObserver, public ControlFlowFilterObserver
{
public:
    explicit EdgeDisconnectorControlFlowFilter(Blueprint& blueprint);
    ~EdgeDisconnectorControlFlowFilter() override;
    EdgeDisconnectorControlFlowFilter(const EdgeDisconnectorControlFlowFilter&) = delete;
    EdgeDisconnectorControlFlowFilter& operator=(const EdgeDisconnectorControlFlowFilter&) = delete;

    void OnControlFlowFilterAdded(std::shared_ptr<ControlFlowFilter> filter) override;
    void OnScopePortAdded(ScopeHandle scope, PortHandle<Port> handle) override;
    void OnPortAdded(PortHandle<Port> handle) override;
    void OnScopePortRemoved(ScopeHandle scope, PortHandle<Port> handle) override;
    void OnPortRemoved(PortHandle<Port> handle) override;

private:
    Blueprint& m_Blueprint;
    SubjectMembershipsT<ControlFlowFilterObserver> m_Filters;
};
} // namespace DiveDedav
} // namespace Ulvo
