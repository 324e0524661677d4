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

// A port that belongs to no item: the steps of items with fewer than three cleared ports clear it.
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

        std::vector<HandOff> plainHandOffs, ownHandOffs;
        std::vector<Port*> invalidated, cleared;
        run.m_Items.reserve(entry.second.size());
        for (const std::shared_ptr<ScopeItem>& item : entry.second)
        {
            plainHandOffs.clear();
            ownHandOffs.clear();
            invalidated.clear();
            cleared.clear();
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
                    (destination->HasOwnHandOn() ? ownHandOffs : plainHandOffs).push_back(HandOff{source, destination});
                }
                cleared.push_back(source);
            });
            ForEachPortOfDirection(*item, false, [&](const PortHandle<Port>& handle) {
                Port* port = &Resolve(handle);
                (port->HasOwnHandOn() ? invalidated : cleared).push_back(port);
            });
            // The first plain hand-off and the first three cleared ports go into the step itself, that
            // hand-off's source first among them.
            Port* const scratch = m_pScratch.get();
            ItemStep step{item.get(), 0, scratch, {scratch, scratch, scratch}};
            const std::size_t handOffsInStep = std::min<std::size_t>(plainHandOffs.size(), 1);
            if (handOffsInStep != 0)
            {
                step.m_pHandedTo = plainHandOffs.front().m_pDestination;
                std::iter_swap(cleared.begin(), std::find(cleared.begin(), cleared.end(), plainHandOffs.front().m_pSource));
            }
            const std::size_t clearedInStep = std::min<std::size_t>(cleared.size(), 3);
            std::copy(cleared.begin(), cleared.begin() + clearedInStep, step.m_pCleared);
            if (plainHandOffs.size() > handOffsInStep || !ownHandOffs.empty() || !invalidated.empty() ||
                cleared.size() > clearedInStep)
            {
                const auto at = [](const auto& array) { return static_cast<std::uint32_t>(array.size()); };
                MoreOfItem more{};
                more.m_uHandOffs = at(run.m_HandOffs);
                run.m_HandOffs.insert(run.m_HandOffs.end(), plainHandOffs.begin() + handOffsInStep, plainHandOffs.end());
                more.m_uOwnHandOffs = at(run.m_HandOffs);
                run.m_HandOffs.insert(run.m_HandOffs.end(), ownHandOffs.begin(), ownHandOffs.end());
                more.m_uHandOffsEnd = at(run.m_HandOffs);
                more.m_uInvalidated = at(run.m_Ports);
                run.m_Ports.insert(run.m_Ports.end(), invalidated.begin(), invalidated.end());
                more.m_uCleared = at(run.m_Ports);
                run.m_Ports.insert(run.m_Ports.end(), cleared.begin() + clearedInStep, cleared.end());
                more.m_uPortsEnd = at(run.m_Ports);
                run.m_More.push_back(more);
                step.m_ulMoreAndLast = run.m_More.size() << 1;
            }
            run.m_Items.push_back(step);
        }
        if (!run.m_Items.empty())
            run.m_Items.back().m_ulMoreAndLast |= 1;
    }
}
} // namespace DiveDedav
} // namespace Ulvo
