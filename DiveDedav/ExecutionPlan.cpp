// Laying out the execution order for a run.
#include "DiveDedav/ExecutionPlan.h"

#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeItem.h"

#include <algorithm>
#include <array>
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

const std::vector<PortHandle<Port>>* DestinationsOf(const ExecutionPlan::Destinations& destinations,
                                                   const PortHandle<Port>& source)
{
    auto it = destinations.find(source);
    return it != destinations.end() ? &it->second : nullptr;
}
} // namespace

ExecutionPlan::ExecutionPlan(ExecutionOrder order, const Destinations& destinations, unsigned long portRemovals)
    : m_Order(std::move(order)), m_ulPortRemovals(portRemovals)
{
    m_Runs.reserve(m_Order.size());
    std::vector<PortHandle<Port>> sorted;
    for (const auto& entry : m_Order)
    {
        ScopeRun& run = m_Runs[entry.first];
        // Every edge of an inner source port is one plain hand-off, duplicates included.
        ForEachPortOfDirection(*entry.first, true, [&](const PortHandle<Port>& handle) {
            if (const auto* targets = DestinationsOf(destinations, handle))
                for (const PortHandle<Port>& target : *targets)
                    run.m_Feeds.push_back(HandOff{&Resolve(handle), &Resolve(target)});
        });

        // Each item's ends as indices while the arrays grow, made pointers once they are complete.
        std::vector<std::array<std::size_t, 4>> ends;
        std::vector<HandOff> ownHandOffs;
        std::vector<Port*> invalidated, cleared;
        run.m_Items.reserve(entry.second.size());
        ends.reserve(entry.second.size());
        for (const std::shared_ptr<ScopeItem>& item : entry.second)
        {
            ownHandOffs.clear();
            invalidated.clear();
            cleared.clear();
            ForEachPortOfDirection(*item, true, [&](const PortHandle<Port>& handle) {
                Port* source = &Resolve(handle);
                if (const auto* targets = DestinationsOf(destinations, handle))
                {
                    // Each connected port takes the value once, in handle order, however
                    // many edges lead to it.
                    sorted.assign(targets->begin(), targets->end());
                    std::sort(sorted.begin(), sorted.end());
                    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
                    for (const PortHandle<Port>& target : sorted)
                    {
                        Port* destination = &Resolve(target);
                        (destination->HasOwnHandOn() ? ownHandOffs : run.m_HandOffs)
                            .push_back(HandOff{source, destination});
                    }
                }
                cleared.push_back(source);
            });
            ForEachPortOfDirection(*item, false, [&](const PortHandle<Port>& handle) {
                Port* port = &Resolve(handle);
                (port->HasOwnHandOn() ? invalidated : cleared).push_back(port);
            });
            std::array<std::size_t, 4> end;
            end[0] = run.m_HandOffs.size();
            run.m_HandOffs.insert(run.m_HandOffs.end(), ownHandOffs.begin(), ownHandOffs.end());
            end[1] = run.m_HandOffs.size();
            run.m_Ports.insert(run.m_Ports.end(), invalidated.begin(), invalidated.end());
            end[2] = run.m_Ports.size();
            run.m_Ports.insert(run.m_Ports.end(), cleared.begin(), cleared.end());
            end[3] = run.m_Ports.size();
            const bool ownHandOns = !ownHandOffs.empty() || !invalidated.empty();
            run.m_Items.push_back(ItemStep{item.get(), nullptr, nullptr, ownHandOns, nullptr, nullptr});
            ends.push_back(end);
        }
        for (std::size_t i = 0; i < run.m_Items.size(); ++i)
        {
            ItemStep& step = run.m_Items[i];
            step.m_pEndPlainHandOff = run.m_HandOffs.data() + ends[i][0];
            step.m_pEndHandOff = run.m_HandOffs.data() + ends[i][1];
            step.m_pEndInvalidated = run.m_Ports.data() + ends[i][2];
            step.m_pEndCleared = run.m_Ports.data() + ends[i][3];
        }
    }
}
} // namespace DiveDedav
} // namespace Ulvo
