// Laying out the execution order for a run.
#include "DiveDedav/ExecutionPlan.h"

#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeItem.h"

#include <algorithm>
#include <cstddef>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
Port& Resolve(const PortHandle<Port>& handle)
{
    return *handle;
}
} // namespace

ExecutionPlan::ExecutionPlan(ExecutionOrder order, const DestinationsOf& destinationsOf, unsigned long portRemovals)
    : m_Order(std::move(order)), m_ulPortRemovals(portRemovals)
{
    m_Runs.reserve(m_Order.size());
    std::vector<PortHandle<Port>> targets;
    for (const auto& entry : m_Order)
    {
        ScopeRun& run = m_Runs[entry.first];
        // Every edge of an inner source port is one plain hand-off, duplicates included.
        ForEachPortOfDirection(*entry.first, true, [&](const PortHandle<Port>& handle) {
            targets.clear();
            destinationsOf(handle, targets);
            for (const PortHandle<Port>& target : targets)
                run.m_Feeds.push_back(HandOff{&Resolve(handle), &Resolve(target)});
        });

        // Where each item's ranges end, and its entry of m_Own counted from 1 (0: none): counts while
        // the arrays grow, made pointers once they are whole.
        struct Ends
        {
            std::size_t m_HandOffs, m_Cleared, m_Own;
        };
        std::vector<Ends> ends;
        ends.reserve(entry.second.size());
        OwnHandOns own;
        for (const std::shared_ptr<ScopeItem>& item : entry.second)
        {
            own.m_HandOffs.clear();
            own.m_Invalidated.clear();
            ForEachPortOfDirection(*item, true, [&](const PortHandle<Port>& handle) {
                Port* source = &Resolve(handle);
                // Each connected port takes the value once, in handle order, however many edges
                // lead to it.
                targets.clear();
                destinationsOf(handle, targets);
                std::sort(targets.begin(), targets.end());
                targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
                for (const PortHandle<Port>& target : targets)
                {
                    Port* destination = &Resolve(target);
                    (destination->HasOwnHandOn() ? own.m_HandOffs : run.m_HandOffs).push_back(HandOff{source, destination});
                }
                run.m_Cleared.push_back(source);
            });
            ForEachPortOfDirection(*item, false, [&](const PortHandle<Port>& handle) {
                Port* port = &Resolve(handle);
                if (port->HasOwnHandOn())
                    own.m_Invalidated.push_back(port);
                else
                    run.m_Cleared.push_back(port);
            });
            const bool hasOwn = !own.m_HandOffs.empty() || !own.m_Invalidated.empty();
            if (hasOwn)
                run.m_Own.push_back(own);
            ends.push_back(Ends{run.m_HandOffs.size(), run.m_Cleared.size(), hasOwn ? run.m_Own.size() : 0});
        }
        run.m_Items.reserve(ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            run.m_Items.push_back(ItemStep{entry.second[i].get(), run.m_HandOffs.data() + ends[i].m_HandOffs,
                                           run.m_Cleared.data() + ends[i].m_Cleared,
                                           ends[i].m_Own != 0 ? &run.m_Own[ends[i].m_Own - 1] : nullptr});
    }
}
} // namespace DiveDedav
} // namespace Ulvo
