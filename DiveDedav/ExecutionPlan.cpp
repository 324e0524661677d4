// Laying out the execution order for a run.
#include "DiveDedav/ExecutionPlan.h"

#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeItem.h"

#include <algorithm>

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

        run.m_Items.reserve(entry.second.size());
        for (const std::shared_ptr<ScopeItem>& item : entry.second)
        {
            ItemStep step;
            step.m_pItem = item.get();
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
                        run.m_HandOffs.push_back(HandOff{source, &Resolve(target)});
                }
                run.m_Ports.push_back(source);
            });
            step.m_uiEndHandOff = static_cast<unsigned int>(run.m_HandOffs.size());
            step.m_uiEndSource = static_cast<unsigned int>(run.m_Ports.size());
            ForEachPortOfDirection(*item, false,
                                   [&](const PortHandle<Port>& handle) { run.m_Ports.push_back(&Resolve(handle)); });
            step.m_uiEndPort = static_cast<unsigned int>(run.m_Ports.size());
            run.m_Items.push_back(step);
        }
    }
}
} // namespace DiveDedav
} // namespace Ulvo
