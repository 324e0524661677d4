// Control-flow filters: their own ports, their scopes' ports and the chains between them.
#include "DiveDedav/ControlFlowFilter.h"

#include "DiveDedav/Blueprint.h"

#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
// Renames the port of a handle that is not empty; a handle with an index but no
// owner throws "Null pointer exception in PortHandle".
void RenameChainedPort(const PortHandle<Port>& handle, const std::string& name)
{
    if (handle.GetIndex() == PortHandle<Port>::ms_EmptyIndex)
        return;
    // A handle whose port is gone is passed over here, so renaming goes on with the other ports of
    // the chain.
    if (Port* port = handle.operator->())
        port->SetName(name);
}

// The port of a chain's handle, which must belong to the owner; null for an empty handle.
const Port* ChainEnd(const PortHandle<Port>& handle, const PortOwner& owner, const char* role)
{
    if (handle.GetIndex() == PortHandle<Port>::ms_EmptyIndex)
        return nullptr;
    // The owner is compared before the lookup because an index means something only in its own
    // owner's table: index 3 of another owner would otherwise find this owner's port 3.
    const Port* port = handle.GetOwner() == &owner ? owner.GetPort(handle.GetIndex()) : nullptr;
    if (!port)
        throw std::runtime_error(std::string("The ") + role + " port of a chain of \"" + owner.GetName() +
                                 "\" is not one of its ports.");
    return port;
}

// A missing end passes, which is what allows half chains: a ScopeInput chain has neither inner
// receiving nor outer source port, so its second check compares null with null.
void CheckSameType(const Port* from, const Port* to)
{
    if (from && to && from->GetTransportedType() != to->GetTransportedType())
        throw std::runtime_error("A chain joins the port \"" + from->GetName() + "\" of type " +
                                 from->GetTransportedType() + " with the port \"" + to->GetName() + "\" of type " +
                                 to->GetTransportedType() + ".");
}

bool HoldsPort(const ControlFlowFilter::Chain& chain, const PortHandle<Port>& handle)
{
    return chain.m_OuterReceiving == handle || chain.m_OuterSource == handle || chain.m_InnerSource == handle ||
           chain.m_InnerReceiving == handle;
}
} // namespace

// Ports and scopes are not made here: CreatePorts is pure virtual at this level and has to be
// called once the derived filter is constructed. The core is kept as a plain pointer that GetCore
// dereferences, so it must outlive the filter.
ControlFlowFilter::ControlFlowFilter(Core& core, const std::string& typeName, const std::string& name)
    : ScopeItem(name), m_sTypeName(typeName), m_pCore(&core)
{
}

ControlFlowFilter::~ControlFlowFilter() {}

// The result shares ownership with the shared_ptr that already holds the filter, so keeping it
// keeps the whole filter alive. It can't be called from a constructor, where no shared_ptr holds
// the object yet.
std::shared_ptr<ScopeItem> ControlFlowFilter::GetScopeItem()
{
    return shared_from_this();
}

std::shared_ptr<ScopeOwner> ControlFlowFilter::GetSharedScopeOwner()
{
    return shared_from_this();
}

void ControlFlowFilter::AddScopePort(PortHandle<Port>& /*handle*/, std::unique_ptr<Port> /*port*/, int /*option*/,
                                     ScopeHandle /*scope*/)
{
}

void ControlFlowFilter::RemovePort(PortHandle<Port> handle)
{
    if (handle.IsEmpty() || handle.GetOwner() != this || !GetPort(handle.GetIndex()))
        return;
    // The observers are told while the port still exists, so they can still reach it through the
    // handle.
    NotifyObservers([&](ControlFlowFilterObserver& observer) { observer.OnPortRemoved(handle); });
    ErasePort(handle.GetIndex());
}

void ControlFlowFilter::RemoveScopePort(ScopeHandle scope, PortHandle<Port> handle)
{
    // The handle's owner must be the scope itself, not this filter, since a scope keeps its ports
    // in its own table.
    Scope* target = GetOwnScope(scope);
    if (!target || handle.IsEmpty() || handle.GetOwner() != target || !target->GetPort(handle.GetIndex()))
        return;
    NotifyObservers([&](ControlFlowFilterObserver& observer) { observer.OnScopePortRemoved(scope, handle); });
    target->RemovePort(handle);
}

bool ControlFlowFilter::PlaceChainPorts(PortHandle<Port>& out, std::unique_ptr<Port> templatePort, ScopeHandle scope,
                                        const std::vector<ChainPort>& ports)
{
    // All handles are emptied before the first return, so a failed call can't leave handles from
    // earlier use that look like new ports.
    out = PortHandle<Port>();
    for (const ChainPort& port : ports)
        *port.m_pHandle = PortHandle<Port>();
    if (!templatePort)
        return false;
    // The direction and the model for cloning are taken now, because the template is moved away
    // below and the pointer is null from then on.
    const PortType templateType = templatePort->IsSourcePort() ? PortType::Source : PortType::Receiving;
    // The clones carry the template's class and name, but no data.
    const std::unique_ptr<Port> model = templatePort->Clone(PortType::Source);
    if (scope.IsEmpty())
        AddPort(out, std::move(templatePort));
    else
        AddScopePortTo(scope, out, std::move(templatePort));
    if (out.IsEmpty())
        return false;

    // The template may fill only one entry; without this flag two entries with the same place and
    // direction would share one port. For a source template dropped on the filter as a loop
    // variable, the outer receiving entry gets a clone, the outer source entry gets the template,
    // and both inner entries get clones.
    bool templateTaken = false;
    for (const ChainPort& port : ports)
    {
        // An empty place and an empty scope handle both stand for the filter itself, so that case
        // is decided by emptiness and only real scopes are compared.
        const bool samePlace = port.m_Place.IsEmpty() ? scope.IsEmpty() : port.m_Place == scope;
        if (!templateTaken && samePlace && port.m_Type == templateType)
        {
            *port.m_pHandle = out;
            templateTaken = true;
        }
        else if (port.m_Place.IsEmpty())
            AddPort(*port.m_pHandle, model->Clone(port.m_Type));
        else
            AddScopePortTo(port.m_Place, *port.m_pHandle, model->Clone(port.m_Type));
    }
    return true;
}

void ControlFlowFilter::AddChainOfKind(PortHandle<Port>& out, std::unique_ptr<Port> templatePort, int kind,
                                       ScopeHandle scope, ScopeHandle chainScope)
{
    // Each half is left out only for the opposite kind: LoopVariable (0) makes both, ScopeInput
    // (1) only the inbound one, ScopeOutput (2) only the outbound one. Any other number acts like
    // LoopVariable.
    const bool inbound = kind != ScopeOutput;
    const bool outbound = kind != ScopeInput;
    // The list below holds pointers to this chain's handles, which PlaceChainPorts fills in, so
    // the chain must stay in place until that call has returned.
    Chain chain;
    std::vector<ChainPort> ports;
    if (inbound)
        ports.push_back({ScopeHandle(), PortType::Receiving, &chain.m_OuterReceiving});
    if (outbound)
        ports.push_back({ScopeHandle(), PortType::Source, &chain.m_OuterSource});
    if (inbound)
        ports.push_back({chainScope, PortType::Source, &chain.m_InnerSource});
    if (outbound)
        ports.push_back({chainScope, PortType::Receiving, &chain.m_InnerReceiving});
    // The chain is entered only after its ports exist, because AddChain looks up every non-empty
    // end and throws for one it can't find.
    if (PlaceChainPorts(out, std::move(templatePort), scope, ports))
        AddChain(chainScope, chain);
}

void ControlFlowFilter::AddChain(ScopeHandle scope, const Chain& chain)
{
    const Scope* target = GetOwnScope(scope);
    if (!target)
        return;
    // Each half hands a data pointer from one end to the other: both ends must be ports of this
    // filter (outer) and of the scope (inner), and carry the same type.
    const Port* outerReceiving = ChainEnd(chain.m_OuterReceiving, *this, "outer receiving");
    const Port* outerSource = ChainEnd(chain.m_OuterSource, *this, "outer source");
    const Port* innerSource = ChainEnd(chain.m_InnerSource, *target, "inner source");
    const Port* innerReceiving = ChainEnd(chain.m_InnerReceiving, *target, "inner receiving");
    // The pairs follow the direction of the data: inbound runs from outer receiving to inner
    // source, outbound from inner receiving to outer source.
    CheckSameType(outerReceiving, innerSource);
    CheckSameType(innerReceiving, outerSource);
    // The map is touched only after all checks, so a chain that throws doesn't even leave an empty
    // set for the scope.
    std::set<Chain>& chains = m_Chains[scope];
    // Chains compare by their outer pair alone, so insert on its own would find the old chain
    // equal and keep its inner ports. Erasing first lets the new inner ports take effect.
    chains.erase(chain);
    chains.insert(chain);
    // Makes ResolvedChainsHold false, so the next hand-on resolves the chains again.
    ++m_ulChainChanges;
}

bool ControlFlowFilter::IsChainedPort(unsigned int index, const PortOwner* owner) const
{
    // The const_cast only serves the handle's constructor; the handle is compared and nothing is
    // changed through it.
    const PortHandle<Port> handle(const_cast<PortOwner*>(owner), index);
    for (const auto& entry : m_Chains)
        for (const Chain& chain : entry.second)
            if (HoldsPort(chain, handle))
                return true;
    return false;
}

ControlFlowFilter::OuterPair ControlFlowFilter::GetChainParent(PortHandle<Port> handle) const
{
    for (const auto& entry : m_Chains)
        for (const Chain& chain : entry.second)
            if (HoldsPort(chain, handle))
                return OuterPair(chain.m_OuterReceiving, chain.m_OuterSource);
    throw std::runtime_error("Chain Parent could not be found! Invalid Port?");
}

void ControlFlowFilter::RenamePort(PortHandle<Port> handle, const std::string& name)
{
    if (handle.GetIndex() == PortHandle<Port>::ms_EmptyIndex)
        return;
    // A port that is in no chain throws here, before anything has been renamed.
    const OuterPair parent = GetChainParent(handle);
    // The outer pair is enough to find the chain in each scope, since the ordering ignores the
    // inner handles.
    Chain key;
    key.m_OuterReceiving = parent.first;
    key.m_OuterSource = parent.second;
    for (const ScopeHandle& scope : GetScopeHandles())
    {
        // A scope without this chain gets one with empty inner ports.
        const Chain& chain = *m_Chains[scope].insert(key).first;
        // Counted for each scope, even where insert found the chain already there; the surplus
        // only costs one more resolve.
        ++m_ulChainChanges;
        RenameChainedPort(chain.m_InnerSource, name);
        RenameChainedPort(chain.m_InnerReceiving, name);
    }
    // The outer ports are shared by the chains of all scopes, so they are renamed once, after the
    // loop.
    RenameChainedPort(parent.first, name);
    RenameChainedPort(parent.second, name);
}

void ControlFlowFilter::RemoveChain(PortHandle<Port> outerReceiving, PortHandle<Port> outerSource)
{
    Chain key;
    key.m_OuterReceiving = outerReceiving;
    key.m_OuterSource = outerSource;
    for (auto& entry : m_Chains)
    {
        auto found = entry.second.find(key);
        if (found == entry.second.end())
            continue;
        // RemoveScopePort calls observers, so the chain is copied and later erased by key; neither
        // step then depends on the iterator still being good.
        const Chain chain = *found;
        RemoveScopePort(entry.first, chain.m_InnerSource);
        RemoveScopePort(entry.first, chain.m_InnerReceiving);
        entry.second.erase(key);
        ++m_ulChainChanges;
    }
    // Empty handles are ignored by RemovePort, so a half chain needs no test here.
    RemovePort(outerReceiving);
    RemovePort(outerSource);
    NotifyUpdateLayout();
}

void ControlFlowFilter::RemoveUnconnectedChains()
{
    if (m_Chains.empty())
        return;
    // Candidates are copies, and removal waits until both searches are done, because RemoveChain
    // erases from the sets being walked.
    std::vector<Chain> candidates;
    for (const Chain& chain : m_Chains.begin()->second)
        if (!IsConnected(chain.m_OuterReceiving) && !IsConnected(chain.m_OuterSource))
            candidates.push_back(chain);
    // An edge on an inner port in one scope keeps the chain in all of them. Chain has no equality
    // operator, so two chains count as the same when neither is less than the other, which means
    // equal outer pairs.
    for (const auto& entry : m_Chains)
        for (const Chain& chain : entry.second)
            if (IsConnected(chain.m_InnerSource) || IsConnected(chain.m_InnerReceiving))
                for (auto it = candidates.begin(); it != candidates.end();)
                    it = (!(*it < chain) && !(chain < *it)) ? candidates.erase(it) : it + 1;
    for (const Chain& candidate : candidates)
        RemoveChain(candidate.m_OuterReceiving, candidate.m_OuterSource);
    // Sent even when nothing was removed, and on top of the one from each RemoveChain: two removed
    // chains give three layout updates.
    NotifyUpdateLayout();
}

void ControlFlowFilter::HandChainsIntoScope(const ScopeHandle& scope)
{
    HandChainsOn(scope, IntoScope);
}

void ControlFlowFilter::HandChainsOutOfScope(const ScopeHandle& scope)
{
    HandChainsOn(scope, OutOfScope);
}

void ControlFlowFilter::FeedChainsBack(const ScopeHandle& scope)
{
    HandChainsOn(scope, FedBack);
}

void ControlFlowFilter::HandChainsPast(const ScopeHandle& scope)
{
    HandChainsOn(scope, PastScope);
}

void ControlFlowFilter::HandChainsOn(const ScopeHandle& scope, ChainHandOn way)
{
    if (!ResolvedChainsHold())
        ResolveChains();
    // The reference is used at once and not kept, since the next ResolveChains would invalidate
    // it.
    HandOn(ResolvedChainsOf(scope), way);
}

bool ControlFlowFilter::ResolvedChainsHold() const
{
    const Blueprint* blueprint = GetBlueprint();
    // The resolved pairs hold raw port pointers. The chain counter alone would miss a port removed
    // while its chain stays entered, so the blueprint's removal count is compared too; otherwise a
    // hand-on could go through a destroyed port.
    return blueprint && blueprint == m_pResolvedIn && m_ulChainChanges == m_ulResolvedAtChanges &&
           blueprint->GetPortRemovals() == m_ulResolvedAtRemovals;
}

const ControlFlowFilter::ResolvedChains& ControlFlowFilter::ResolvedChainsOf(const ScopeHandle& scope) const
{
    // A shared empty result allows returning a reference in every case; its ends are all 0, so
    // RangeOf gives an empty range for each way.
    static const ResolvedChains none;
    if (scope.IsEmpty() || scope.GetOwner() != static_cast<const ScopeOwner*>(this) ||
        scope.GetIndex() >= m_ResolvedChains.size())
        return none;
    return m_ResolvedChains[scope.GetIndex()];
}

void ControlFlowFilter::ResolveChains()
{
    const Blueprint* blueprint = GetBlueprint();
    // These three values are what ResolvedChainsHold compares later.
    m_pResolvedIn = blueprint;
    m_ulResolvedAtChanges = m_ulChainChanges;
    m_ulResolvedAtRemovals = blueprint ? blueprint->GetPortRemovals() : 0;
    m_ResolvedChains.clear();
    // An empty end, or one whose port is gone, takes no part in the hand-on.
    const auto end = [](const PortHandle<Port>& handle) { return handle.IsEmpty() ? nullptr : handle.operator->(); };
    // Each way's two ends: from, to.
    static const PortHandle<Port> Chain::*const ways[ChainHandOnCount][2] = {
        {&Chain::m_OuterReceiving, &Chain::m_InnerSource},
        {&Chain::m_InnerReceiving, &Chain::m_OuterSource},
        {&Chain::m_InnerReceiving, &Chain::m_OuterReceiving},
        {&Chain::m_OuterReceiving, &Chain::m_OuterSource},
    };
    for (const auto& entry : m_Chains)
    {
        if (!GetOwnScope(entry.first))
            continue;
        const unsigned int index = entry.first.GetIndex();
        // The table only grows, whatever order the scopes come in: chains in scopes 0 and 3 give
        // four entries, with 1 and 2 empty. The reference below is taken after the resize, which
        // may move the entries.
        if (index >= m_ResolvedChains.size())
            m_ResolvedChains.resize(index + 1);
        ResolvedChains& resolved = m_ResolvedChains[index];
        // The rows of the table above must stay in the order of ChainHandOn. One full chain yields
        // one pair for each way, so the ends become 1, 2, 3, 4 and FedBack covers just the pair at
        // index 2. A chain with only the inbound half yields 1, 1, 1, 1, leaving the last three
        // ways empty.
        for (int way = 0; way < ChainHandOnCount; ++way)
        {
            for (const Chain& chain : entry.second)
                if (Port* from = end(chain.*ways[way][0]))
                    if (Port* to = end(chain.*ways[way][1]))
                        resolved.m_Pairs.push_back(ExecutionPlan::HandOff{from, to});
            resolved.m_Ends[way] = static_cast<unsigned int>(resolved.m_Pairs.size());
        }
    }
}

Scope* ControlFlowFilter::GetOwnScope(const ScopeHandle& scope) const
{
    // Checked before the index is used, as another filter's scope handle could carry an index that
    // is valid here too.
    if (scope.IsEmpty() || scope.GetOwner() != static_cast<const ScopeOwner*>(this))
        return nullptr;
    return GetScope(scope.GetIndex());
}

bool ControlFlowFilter::IsConnected(const PortHandle<Port>& handle) const
{
    // Without a blueprint every port counts as unconnected, so RemoveUnconnectedChains then
    // removes all of its candidates.
    if (handle.IsEmpty() || !GetBlueprint())
        return false;
    return GetBlueprint()->IsPortConnected(handle);
}

void ControlFlowFilter::NotifyUpdateLayout()
{
    NotifyObservers([this](ControlFlowFilterObserver& observer) { observer.UpdateLayout(this); });
}
} // namespace DiveDedav
} // namespace Ulvo
