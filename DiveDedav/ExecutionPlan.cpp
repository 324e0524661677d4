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

// A port that belongs to no item: the steps of items with fewer than two cleared ports clear it.
class ScratchPort : public Port
{
public:
    ScratchPort() : Port(PortType::Source, std::string()) {}
    std::unique_ptr<Port> Clone(PortType) const override { return std::make_unique<ScratchPort>(); }
    std::string GetTransportedType() const override { return std::string(); }
    std::string GetStoredType() const override { return std::string(); }
};
} // namespace

ExecutionPlan::ExecutionPlan(ExecutionOrder order, const DestinationsOf& destinationsOf, unsigned long portRemovals)
    : m_Order(std::move(order)), m_ulPortRemovals(portRemovals), m_pScratch(std::make_unique<ScratchPort>())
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

        std::vector<HandOff> ownHandOffs;
        std::vector<Port*> invalidated, cleared;
        run.m_Items.reserve(entry.second.size());
        for (const std::shared_ptr<ScopeItem>& item : entry.second)
        {
            ownHandOffs.clear();
            invalidated.clear();
            cleared.clear();
            const std::size_t plainBegin = run.m_HandOffs.size();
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
                    (destination->HasOwnHandOn() ? ownHandOffs : run.m_HandOffs).push_back(HandOff{source, destination});
                }
                cleared.push_back(source);
            });
            ForEachPortOfDirection(*item, false, [&](const PortHandle<Port>& handle) {
                Port* port = &Resolve(handle);
                (port->HasOwnHandOn() ? invalidated : cleared).push_back(port);
            });
            const bool ownHandOns = !ownHandOffs.empty() || !invalidated.empty();
            if (ownHandOns)
                run.m_OwnHandOns.push_back(OwnHandOns{static_cast<std::uint32_t>(ownHandOffs.size()),
                                                      static_cast<std::uint32_t>(invalidated.size())});
            ItemStep step{item.get(),
                          ItemStep::Counts(run.m_HandOffs.size() - plainBegin, ownHandOns,
                                           cleared.size() > 2 ? cleared.size() - 2 : 0),
                          {m_pScratch.get(), m_pScratch.get()}};
            for (std::size_t i = 0; i < cleared.size() && i < 2; ++i)
                step.m_pCleared[i] = cleared[i];
            run.m_Items.push_back(step);
            run.m_HandOffs.insert(run.m_HandOffs.end(), ownHandOffs.begin(), ownHandOffs.end());
            run.m_Ports.insert(run.m_Ports.end(), invalidated.begin(), invalidated.end());
            if (cleared.size() > 2)
                run.m_Ports.insert(run.m_Ports.end(), cleared.begin() + 2, cleared.end());
        }
    }
}
} // namespace DiveDedav
} // namespace Ulvo
