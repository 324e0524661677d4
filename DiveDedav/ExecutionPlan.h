// What a graph run needs, worked out once when the blueprint is validated.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortOwner.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class Scope;
class ScopeItem;

// The execution order together with every port a run touches, resolved to pointers
// and laid out flat, so that a run follows arrays instead of searching maps. A plan
// keeps its items alive; the ports it points to live as long as no port is removed,
// which the blueprint counts (GetPortRemovals) so that a run can stop in time.
class ExecutionPlan
{
public:
    using ExecutionOrder = std::map<Scope*, std::vector<std::shared_ptr<ScopeItem>>>;
    // Destinations of each source port, one per edge, in edge order.
    using Destinations = std::map<PortHandle<Port>, std::vector<PortHandle<Port>>>;

    // A plain or virtual hand-on from one port to another: a scope's inner source port feeding a
    // port inside the scope, or an item's source port handing on to a connected receiving port.
    struct HandOff
    {
        Port* m_pSource;
        Port* m_pDestination;
    };
    // An item and where its ranges end, each starting where the one before it ended: in m_HandOffs
    // its hand-offs into ports that take data plainly (Port::TakeDataFrom, done inline), then those
    // into ports with their own TakeDataFrom; in m_Ports its receiving ports with their own
    // Invalidate, then the ports whose flag is merely cleared (its source ports and its other
    // receiving ports). m_bOwnHandOns marks the rare item with ports of their own hand-on.
    struct ItemStep
    {
        ScopeItem* m_pItem;
        const HandOff* m_pEndPlainHandOff;
        Port* const* m_pEndCleared;
        bool m_bOwnHandOns;
        const HandOff* m_pEndHandOff;
        Port* const* m_pEndInvalidated;
    };
    // The steps point into the run's own arrays, which do not change once the plan is made.
    struct ScopeRun
    {
        std::vector<HandOff> m_Feeds;
        std::vector<ItemStep> m_Items;
        std::vector<HandOff> m_HandOffs;
        std::vector<Port*> m_Ports;
    };

    ExecutionPlan() {}
    // Resolves every port handle; one that does not resolve throws std::runtime_error
    // "Null pointer exception in PortHandle".
    ExecutionPlan(ExecutionOrder order, const Destinations& destinations, unsigned long portRemovals);
    ExecutionPlan(const ExecutionPlan&) = delete;
    ExecutionPlan& operator=(const ExecutionPlan&) = delete;

    const ExecutionOrder& GetExecutionOrder() const { return m_Order; }
    // Null for a scope the plan does not know.
    const ScopeRun* FindScopeRun(const Scope* scope) const
    {
        auto it = m_Runs.find(scope);
        return it != m_Runs.end() ? &it->second : nullptr;
    }
    // The blueprint's count of removed ports when the plan was made.
    unsigned long GetPortRemovals() const { return m_ulPortRemovals; }

private:
    ExecutionOrder m_Order;
    std::unordered_map<const Scope*, ScopeRun> m_Runs;
    unsigned long m_ulPortRemovals = 0;
};

// The handle of each port of the owner with that direction, in index order, without making
// the lists of PortOwner::GetPortsByDirection: laying out a run visits every port of the graph.
template <typename F>
void ForEachPortOfDirection(const PortOwner& owner, bool source, F&& action)
{
    for (unsigned int index = 0, end = owner.GetNextPortID(); index < end; ++index)
        if (const Port* port = owner.GetPort(index))
            if (port->IsSourcePort() == source)
                action(PortHandle<Port>(const_cast<PortOwner*>(&owner), index));
}

// The plain hand-on along every pair: the destination takes the source's pointer, and its flag
// when set, also into container ports (Port::TakeDataFrom, not the port's own).
inline void HandOnPlainly(const ExecutionPlan::HandOff* handOff, const ExecutionPlan::HandOff* end)
{
    for (; handOff != end; ++handOff)
        handOff->m_pDestination->Port::TakeDataFrom(*handOff->m_pSource);
}
} // namespace DiveDedav
} // namespace Ulvo
