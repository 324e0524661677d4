// A scope's run, found once and then run as often as a control-flow filter needs.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/ScopeItem.h"

#include <cstdint>

namespace Ulvo
{
namespace DiveDedav
{
// What ScopeExecuter::PrepareScope hands out: the plan's run of one scope together with the
// executer and the blueprint's count of removed ports it runs under. A loop prepares its scopes
// once in its Execute and runs them in every pass; the run is compiled into the loop, so a pass
// neither looks the scope up nor calls the executer. Valid for the executer's current run.
class PreparedScope
{
public:
    // Runs nothing; only for a variable that is given a prepared scope before it runs.
    PreparedScope() {}
    // A null run runs nothing.
    PreparedScope(ScopeExecuter& executer, const ExecutionPlan::ScopeRun* run, Scope* scope, const Blueprint* blueprint,
                  unsigned long portRemovals)
        : m_pExecuter(&executer), m_pScope(scope), m_pBlueprint(blueprint), m_ulPortRemovals(portRemovals)
    {
        if (!run)
            return;
        m_pFeeds = run->m_Feeds.data();
        m_pFeedsEnd = m_pFeeds + run->m_Feeds.size();
        m_pItems = run->m_Items.data();
        m_pItemsEnd = m_pItems + run->m_Items.size();
        m_pHandOffs = run->m_HandOffs.data();
        m_pPorts = run->m_Ports.data();
        m_pMore = run->m_More.data();
        m_pRunning = &run->m_bRunning;
    }

    // An interruption point first (a stop request ends even a loop over scopes that run nothing);
    // then feeds the scope's inner source ports on, runs each item and hands its source ports on
    // to their receiving ports, clears their flags and invalidates the item's receiving ports.
    // False when the whole run ends: a port of the blueprint was removed before or during this run
    // (by an item), so that no port the plan points to may be touched again. A scope unknown to
    // the plan runs nothing. The scope is marked as running while it runs, and unmarked however
    // the run ends, so that a request to run it from inside itself is refused. Compiled into its
    // caller: a loop's pass then makes no call but its items' Execute.
    [[gnu::always_inline]] bool Run() const { return RunTesting<true>(); }
    // As Run, for a run that follows one of the executer's current run that returned true, with
    // nothing in between that may remove a port (a loop's hand-ons, resolving chains, preparing a
    // scope): it leaves out the test whether a port was removed before it, which the run before did
    // after its last item.
    [[gnu::always_inline]] bool RunAgain() const { return RunTesting<false>(); }
    // The scope asked for, null for a prepared scope that runs nothing.
    Scope* GetScope() const { return m_pScope; }

private:
    template <bool TestBefore>
    [[gnu::always_inline]] bool RunTesting() const;
    // An uncommon item's further hand-ons, its own Invalidate calls and its flags past the three of its
    // step cleared; out of the run's loop, which the common item then runs in fewer registers.
    [[gnu::noinline]] void HandOnFurther(const ExecutionPlan::MoreOfItem& ranges) const
    {
        HandOnPlainly(m_pHandOffs + ranges.m_uHandOffs, m_pHandOffs + ranges.m_uOwnHandOffs);
        for (std::uint32_t i = ranges.m_uOwnHandOffs; i != ranges.m_uHandOffsEnd; ++i)
            m_pHandOffs[i].m_pDestination->TakeDataFrom(*m_pHandOffs[i].m_pSource);
        for (std::uint32_t i = ranges.m_uInvalidated; i != ranges.m_uCleared; ++i)
            m_pPorts[i]->Invalidate();
        for (std::uint32_t i = ranges.m_uCleared; i != ranges.m_uPortsEnd; ++i)
            m_pPorts[i]->SetValid(false);
    }
    // A scope without a run: whether the whole run still goes on.
    bool RunsOn() const { return !m_pBlueprint || m_pBlueprint->GetPortRemovals() == m_ulPortRemovals; }

    ScopeExecuter* m_pExecuter = nullptr;
    // The run's mark while it runs; null for a scope without a run.
    bool* m_pRunning = nullptr;
    // The run's arrays, read in every run.
    const ExecutionPlan::HandOff* m_pFeeds = nullptr;
    const ExecutionPlan::HandOff* m_pFeedsEnd = nullptr;
    const ExecutionPlan::ItemStep* m_pItems = nullptr;
    const ExecutionPlan::ItemStep* m_pItemsEnd = nullptr;
    const ExecutionPlan::HandOff* m_pHandOffs = nullptr;
    Port* const* m_pPorts = nullptr;
    const ExecutionPlan::MoreOfItem* m_pMore = nullptr;
    Scope* m_pScope = nullptr;
    const Blueprint* m_pBlueprint = nullptr;
    unsigned long m_ulPortRemovals = 0;
};

template <bool TestBefore>
inline bool PreparedScope::RunTesting() const
{
    ScopeExecuter& executer = *m_pExecuter;
    executer.InterruptionPoint(m_pScope);
    bool* const runningMark = m_pRunning;
    if (!runningMark)
        return RunsOn();
    const Blueprint& blueprint = *m_pBlueprint;
    const unsigned long portRemovals = m_ulPortRemovals;
    if (TestBefore && blueprint.GetPortRemovals() != portRemovals)
        return false;
    struct Running
    {
        bool& m_bMark;
        ~Running() { m_bMark = false; }
    };
    *runningMark = true;
    const Running running{*runningMark};

    HandOnPlainly(m_pFeeds, m_pFeedsEnd);

    const ExecutionPlan::ItemStep* step = m_pItems;
    const ExecutionPlan::ItemStep* const end = m_pItemsEnd;
    if (step == end)
        return true;
    // The scope's interruption point above is also its first item's: only the feeds run in between.
    for (;;)
    {
        step->m_pItem->Execute(executer);
        if (blueprint.GetPortRemovals() != portRemovals)
            return false;
        // The hand-ons first, as they read their sources' flags; then the item's ports, each of which
        // touches only itself: those with their own Invalidate, and the flags of the others cleared.
        step->m_pHandedTo->Port::TakeDataFrom(*step->m_pCleared[0]);
        if (const std::uint64_t more = step->m_ulMore)
            HandOnFurther(m_pMore[more - 1]);
        // The common item is done with its hand-off and its three cleared ports (or the scratch port in
        // their place).
        step->m_pCleared[0]->SetValid(false);
        step->m_pCleared[1]->SetValid(false);
        step->m_pCleared[2]->SetValid(false);
        if (++step == end)
            return true;
        executer.InterruptionPoint(m_pScope);
    }
}
} // namespace DiveDedav
} // namespace Ulvo
