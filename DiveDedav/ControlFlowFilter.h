// The base of control-flow filters: items that own scopes and run them themselves.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/ExecutionPlan.h"
#include "Singleton/Core.h"
#include "DiveDedav/ScopeItem.h"
#include "DiveDedav/ScopeOwner.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// What the user asks for when connecting a port to a control-flow filter or one of its scopes:
// a loop variable (a whole chain, in and out), a scope input (only in) or a scope output (only out).
enum ScopePortKind : int
{
    LoopVariable = 0,
    ScopeInput = 1,
    ScopeOutput = 2
};

// The filter's outer ports are tied to the inner ports of each of its scopes in chains.
// Before a scope runs, an outer receiving port hands on to its inner source port; after
// it ran, the inner receiving port hands on to the outer source port.
class ControlFlowFilter : public ScopeItem,
                          public ScopeOwner,
                          public BaseSubjectT<ControlFlowFilterObserver>,
                          public std::enable_shared_from_this<ControlFlowFilter>
{
public:
    // Any handle may be empty; the inbound half (outer receiving to inner source) and the
    // outbound half (inner receiving to outer source) are used independently. The outer
    // pair identifies a chain; the same pair may have a chain in every scope.
    struct Chain
    {
        PortHandle<Port> m_OuterReceiving;
        PortHandle<Port> m_OuterSource;
        PortHandle<Port> m_InnerSource;
        PortHandle<Port> m_InnerReceiving;

        bool operator<(const Chain& other) const
        {
            if (m_OuterReceiving != other.m_OuterReceiving)
                return m_OuterReceiving < other.m_OuterReceiving;
            return m_OuterSource < other.m_OuterSource;
        }
    };
    using OuterPair = std::pair<PortHandle<Port>, PortHandle<Port>>;
    // One port of a chain that AddScopePort makes: where it goes (an empty scope handle: the
    // filter itself), its direction, and the handle that receives it.
    struct ChainPort
    {
        ScopeHandle m_Place;
        PortType m_Type;
        PortHandle<Port>* m_pHandle;
    };
    using ChainMap = std::map<ScopeHandle, std::set<Chain>>;

    ControlFlowFilter(Core& core, const std::string& typeName, const std::string& name);
    ~ControlFlowFilter() override;

    // Both throw std::bad_weak_ptr when the filter is not held by a std::shared_ptr.
    std::shared_ptr<ScopeItem> GetScopeItem() override;
    std::shared_ptr<ScopeOwner> GetSharedScopeOwner() override;

    // Declares the filter's ports and scopes.
    virtual void CreatePorts() = 0;
    // Adds a port pair when the user connects an edge to a scope (empty scope handle:
    // the port goes to the filter itself). Option 0 makes the whole chain, 1 only the
    // inbound half, 2 only the outbound half. This base only destroys the port.
    virtual void AddScopePort(PortHandle<Port>& handle, std::unique_ptr<Port> port, int option, ScopeHandle scope);

    // Inserts the port into the filter's own table, fills the handle and then tells the
    // observers. A null port is not inserted and leaves the handle empty.
    template <typename T>
    void AddPort(PortHandle<T>& handle, std::unique_ptr<Port> port)
    {
        const PortHandle<Port> added = PortOwner::AddPort(std::move(port));
        handle = added;
        if (!added.IsEmpty())
            NotifyObservers([&](ControlFlowFilterObserver& observer) { observer.OnPortAdded(added); });
    }

    // Adds the port to one of this filter's scopes (whose observers are told) and then
    // tells this filter's observers. A scope of another owner takes nothing.
    template <typename T>
    void AddScopePortTo(ScopeHandle scope, PortHandle<T>& handle, std::unique_ptr<Port> port)
    {
        handle = PortHandle<T>();
        Scope* target = GetOwnScope(scope);
        if (!target)
            return;
        PortHandle<Port> added;
        target->AddPort(added, std::move(port));
        handle = added;
        if (!added.IsEmpty())
            NotifyObservers([&](ControlFlowFilterObserver& observer) { observer.OnScopePortAdded(scope, added); });
    }

    // Tells the observers, then destroys the port of the filter itself. A handle that is
    // empty, belongs to another owner or whose port is gone changes nothing.
    void RemovePort(PortHandle<Port> handle);
    // Tells this filter's observers, then removes the port from one of its scopes (whose
    // observers are told as well).
    void RemoveScopePort(ScopeHandle scope, PortHandle<Port> handle);

    // The common work of AddScopePort. Places the template port where the user connected it (on the
    // filter for an empty scope handle, otherwise into that scope of this filter) and hands its
    // handle out; then makes the chain's ports in the order given: the template itself where it went
    // to that place with that direction, otherwise a clone of it added there. A template that finds
    // no place (none given, a scope of another owner) leaves everything empty and gives false.
    bool PlaceChainPorts(PortHandle<Port>& out, std::unique_ptr<Port> templatePort, ScopeHandle scope,
                         const std::vector<ChainPort>& ports);
    // AddScopePort of a filter with one scope: the chain of the kind (ScopePortKind) in chainScope,
    // its ports made in the order outer receiving, outer source, inner source, inner receiving.
    void AddChainOfKind(PortHandle<Port>& out, std::unique_ptr<Port> templatePort, int kind, ScopeHandle scope,
                        ScopeHandle chainScope);

    // Enters the chain under one of this filter's scopes, replacing one with the same outer pair;
    // a scope of another owner takes nothing. Throws std::runtime_error, adding nothing, when a
    // non-empty outer handle is not a port of this filter or an inner one not a port of the scope,
    // or when the two ends of a half carry different types.
    void AddChain(ScopeHandle scope, const Chain& chain);
    const ChainMap& GetChains() const { return m_Chains; }
    // Whether any handle of any chain of any scope is that port.
    bool IsChainedPort(unsigned int index, const PortOwner* owner) const;
    // The outer pair of the first chain holding the port; std::runtime_error
    // "Chain Parent could not be found! Invalid Port?" when no chain does.
    OuterPair GetChainParent(PortHandle<Port> handle) const;
    // Gives the port and every port chained to it, in every scope, the name.
    void RenamePort(PortHandle<Port> handle, const std::string& name);
    // Removes the chain's inner ports in every scope, then its outer ports.
    void RemoveChain(PortHandle<Port> outerReceiving, PortHandle<Port> outerSource);
    // Removes every chain none of whose ports, outer or inner in any scope, has an edge.
    void RemoveUnconnectedChains();

    // For Execute, around running a scope: before, each chain's outer receiving port
    // hands its pointer (and its flag when set) to the scope's inner source port; after,
    // each inner receiving port hands on to the outer source port. Chains with an empty
    // end are skipped for that direction.
    void HandChainsIntoScope(const ScopeHandle& scope);
    void HandChainsOutOfScope(const ScopeHandle& scope);
    // For loops, after a pass: each inner receiving port hands on to the outer receiving port, so
    // that the next pass starts from this pass's results.
    void FeedChainsBack(const ScopeHandle& scope);
    // Past the scope, when it is done with: each outer receiving port hands on straight to its
    // outer source port.
    void HandChainsPast(const ScopeHandle& scope);

    // The ways a scope's chains are handed on, as the four operations above.
    enum ChainHandOn
    {
        IntoScope,
        OutOfScope,
        FedBack,
        PastScope,
        ChainHandOnCount
    };
    // A scope's chains resolved for each way: the two ports of every chain that has both ends of
    // that way (an empty handle or a port that is gone has none), in chain order; the pairs of
    // each way follow those of the way before, and m_Ends holds where each way's pairs end.
    struct ResolvedChains
    {
        std::vector<ExecutionPlan::HandOff> m_Pairs;
        std::array<unsigned int, ChainHandOnCount> m_Ends{};
    };

    // Loops hand their chains on in every pass, so the ends of every scope's chains are resolved at
    // once and kept until a chain changes or a port of the blueprint is removed. A loop takes the
    // kept ones of its scopes once and hands them on (HandOn) in every pass; after each run of a
    // scope, whose items may change the graph, it resolves them again when a chain changed
    // (GetChainChanges). Without a blueprint, which counts removed ports, they never hold.
    bool ResolvedChainsHold() const;
    // Counts the changes of the chains: a loop that holds resolved chains across the runs of its
    // scopes compares it after each run.
    unsigned long GetChainChanges() const { return m_ulChainChanges; }
    // Every scope's chains resolved afresh; references from ResolvedChainsOf go stale.
    void ResolveChains();
    // The scope's chains as last resolved; a scope of another owner, or without chains, has none.
    const ResolvedChains& ResolvedChainsOf(const ScopeHandle& scope) const;
    // The pairs of one way of a scope's resolved chains, valid as long as those are; a loop takes
    // them once for all of its passes.
    struct HandOffRange
    {
        const ExecutionPlan::HandOff* m_pBegin;
        const ExecutionPlan::HandOff* m_pEnd;
    };
    static HandOffRange RangeOf(const ResolvedChains& chains, ChainHandOn way)
    {
        const ExecutionPlan::HandOff* const pairs = chains.m_Pairs.data();
        return HandOffRange{pairs + (way == IntoScope ? 0 : chains.m_Ends[way - 1]), pairs + chains.m_Ends[way]};
    }
    // Plain hand-on (pointer, and the flag when set) along the resolved chains one way.
    static void HandOn(const HandOffRange& range) { HandOnPlainly(range.m_pBegin, range.m_pEnd); }
    static void HandOn(const ResolvedChains& chains, ChainHandOn way) { HandOn(RangeOf(chains, way)); }

    // The name under which the filter was registered.
    const std::string& GetTypeName() const { return m_sTypeName; }
    Core& GetCore() const { return *m_pCore; }

private:
    Scope* GetOwnScope(const ScopeHandle& scope) const;
    // Along the scope's chains, resolved first unless they still hold.
    void HandChainsOn(const ScopeHandle& scope, ChainHandOn way);
    bool IsConnected(const PortHandle<Port>& handle) const;
    void NotifyUpdateLayout();

    std::string m_sTypeName;
    Core* m_pCore;
    ChainMap m_Chains;
    // Counts the changes of m_Chains.
    unsigned long m_ulChainChanges = 0;
    // Indexed by scope index; a scope without chains has an empty entry or none.
    std::vector<ResolvedChains> m_ResolvedChains;
    // The chain changes and the blueprint's port removals m_ResolvedChains was made at.
    unsigned long m_ulResolvedAtChanges = 0;
    unsigned long m_ulResolvedAtRemovals = 0;
    const Blueprint* m_pResolvedIn = nullptr;
};
} // namespace DiveDedav
} // namespace Ulvo
