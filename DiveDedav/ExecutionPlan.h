// What a graph run needs, worked out once when the blueprint is validated.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortOwner.h"

#include <cstddef>
#include <cstdint>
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
    // An item and what follows its Execute. The common item (at most one hand-off, into a port that
    // takes data plainly, no ports of their own hand-on, at most three ports whose flag is merely
    // cleared: a filter with up to two inputs and one output connected once) is this step alone: its
    // hand-off goes from m_pCleared[0] to m_pHandedTo, and its ports are cleared through m_pCleared.
    // An item without a hand-off hands into the plan's scratch port, and an unused entry of m_pCleared
    // points to it, so that the step is done without a test. Bit 0 of m_ulMoreAndLast marks the
    // scope's last step, so that a run needs no end; the bits above hold zero for the common item, and
    // for any other one the index of its further ranges in m_More, plus 1. Forty-eight bytes: a run of
    // common items reads nothing else.
    struct ItemStep
    {
        ScopeItem* m_pItem;
        std::uint64_t m_ulMoreAndLast;
        Port* m_pHandedTo;
        Port* m_pCleared[3];
    };
    // Where an uncommon item's further ranges lie: in m_HandOffs its further hand-offs into ports that
    // take data plainly (Port::TakeDataFrom, done inline), then those into ports of their own
    // hand-on; in m_Ports its receiving ports with their own Invalidate, then its cleared ports past
    // the first three.
    struct MoreOfItem
    {
        std::uint32_t m_uHandOffs;
        std::uint32_t m_uOwnHandOffs;
        std::uint32_t m_uHandOffsEnd;
        std::uint32_t m_uInvalidated;
        std::uint32_t m_uCleared;
        std::uint32_t m_uPortsEnd;
    };
    struct ScopeRun
    {
        std::vector<HandOff> m_Feeds;
        std::vector<ItemStep> m_Items;
        std::vector<HandOff> m_HandOffs;
        std::vector<Port*> m_Ports;
        std::vector<MoreOfItem> m_More;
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
    // What the steps clear in place of the ports their items do not have.
    std::unique_ptr<Port> m_pScratch;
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

// The same, port by port, for pairs that follow each other along chains of ports, as a loop's
// hand-ons between its scopes do: a pair whose source is the destination of the pair before takes
// the pointer and flag that pair left from registers, so that a chain's ports are read back from
// memory only where it starts, and a loop's pass waits less for its own stores.
inline void HandOnAlong(const ExecutionPlan::HandOff* handOff, const ExecutionPlan::HandOff* end)
{
    if (handOff == end)
        return;
    void* data = handOff->m_pSource->GetDataPointer();
    bool valid = handOff->m_pSource->IsValid();
    for (;;)
    {
        Port& destination = *handOff->m_pDestination;
        destination.TakeDataAlong(data, valid);
        if (++handOff == end)
            return;
        Port& source = *handOff->m_pSource;
        if (&source != &destination)
        {
            data = source.GetDataPointer();
            valid = source.IsValid();
        }
    }
}
} // namespace DiveDedav
} // namespace Ulvo
