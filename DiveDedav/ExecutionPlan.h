// What a graph run needs, worked out once when the blueprint is validated.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortOwner.h"

#include <functional>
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
    // Appends the destination of each edge of a source port, one per edge, in edge order.
    using DestinationsOf = std::function<void(const PortHandle<Port>& source, std::vector<PortHandle<Port>>& destinations)>;

    // A plain or virtual hand-on from one port to another: a scope's inner source port feeding a
    // port inside the scope, or an item's source port handing on to a connected receiving port.
    struct HandOff
    {
        Port* m_pSource;
        Port* m_pDestination;
    };
    // What the rare item with ports of their own hand-on (their own TakeDataFrom or Invalidate,
    // which a run must call) does beside the plain part of its step: its hand-offs into such ports,
    // then the Invalidate of its receiving ports that have their own.
    struct OwnHandOns
    {
        std::vector<HandOff> m_HandOffs;
        std::vector<Port*> m_Invalidated;
    };
    // An item and where its ranges in the run's arrays end, each starting where the item before it
    // ended: in m_HandOffs its hand-offs into ports that take data plainly (Port::TakeDataFrom, done
    // inline), in m_Cleared the ports whose flag is merely cleared (its source ports and its other
    // receiving ports). m_pOwn is null but for an item with ports of their own hand-on. The pointers
    // point into the run's own arrays, which do not change once the plan is made.
    struct ItemStep
    {
        ScopeItem* m_pItem;
        const HandOff* m_pHandOffsEnd;
        Port* const* m_pClearedEnd;
        const OwnHandOns* m_pOwn;
    };
    struct ScopeRun
    {
        std::vector<HandOff> m_Feeds;
        std::vector<ItemStep> m_Items;
        std::vector<HandOff> m_HandOffs;
        std::vector<Port*> m_Cleared;
        std::vector<OwnHandOns> m_Own;
        // Set while an executer runs the scope, so that a run of it from inside itself is refused
        // with one test; a plan is run by one executer at a time.
        mutable bool m_bRunning = false;
    };

    ExecutionPlan() {}
    // Resolves every port handle; one that does not resolve throws std::runtime_error
    // "Null pointer exception in PortHandle".
    ExecutionPlan(ExecutionOrder order, const DestinationsOf& destinationsOf, unsigned long portRemovals);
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
