// A scope's run, found once and then run as often as a control-flow filter needs.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/ScopeItem.h"

#include <cstdint>
#include <utility>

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
        : m_pExecuter(&executer), m_pRun(run), m_pScope(scope), m_pBlueprint(blueprint), m_ulPortRemovals(portRemovals)
    {
    }

    // An interruption point first (a stop request ends even a loop over scopes that run nothing);
    // then feeds the scope's inner source ports on, runs each item and hands its source ports on
    // to their receiving ports, clears their flags and invalidates the item's receiving ports.
    // False when the whole run ends: a port of the blueprint was removed before or during this run
    // (by an item), so that no port the plan points to may be touched again. A scope unknown to
    // the plan runs nothing. The scope is marked as running while it runs, and unmarked however
    // the run ends, so that a request to run it from inside itself is refused. Compiled into its
    // caller: a loop's pass then makes no call but its items' Execute.
    [[gnu::always_inline]] bool Run() const { return RunTesting<true, false>(*this); }
    // As Run, for a run that follows one of the executer's current run that returned true, with
    // nothing in between that may remove a port (a loop's hand-ons, resolving chains, preparing a
    // scope): it leaves out the test whether a port was removed before it, which the run before did
    // after its last item.
    [[gnu::always_inline]] bool RunAgain() const { return RunTesting<false, false>(*this); }
    // Whether the plan has a run of the scope; a scope without one runs nothing.
    bool HasRun() const { return m_pRun != nullptr; }
    // The run's feeds, the first thing it does after its interruption point; none without a run.
    std::pair<const ExecutionPlan::HandOff*, const ExecutionPlan::HandOff*> Feeds() const
    {
        if (!m_pRun)
            return {nullptr, nullptr};
        return {m_pRun->m_Feeds.data(), m_pRun->m_Feeds.data() + m_pRun->m_Feeds.size()};
    }
    // As RunAgain, for the passes of a loop over scopes that have runs and were prepared by one
    // executer in its current run, when the loop hands each scope's feeds on itself, right after its
    // chains into the scope and so before the run's interruption point (a run interrupted there
    // leaves its items' inputs fed, which the next run would feed the same): leaves out the feeds,
    // and takes the executer, the blueprint and its count of removed ports from the first of those
    // scopes, so that a pass holds them once.
    [[gnu::always_inline]] bool RunFedBeside(const PreparedScope& first) const { return RunTesting<false, true>(first); }
    // The scope asked for, null for a prepared scope that runs nothing.
    Scope* GetScope() const { return m_pScope; }

private:
    // Fed: the caller has handed the feeds on and knows the scope has a run. The executer, the
    // blueprint and its count come from the prepared scope given.
    template <bool TestBefore, bool Fed>
    [[gnu::always_inline]] bool RunTesting(const PreparedScope& first) const;
    // An uncommon item's further hand-ons, its own Invalidate calls and its flags past the three of its
    // step cleared; out of the run's loop, which the common item then runs in fewer registers.
    [[gnu::noinline]] void HandOnFurther(const ExecutionPlan::MoreOfItem& ranges) const
    {
        const ExecutionPlan::HandOff* const handOffs = m_pRun->m_HandOffs.data();
        Port* const* const ports = m_pRun->m_Ports.data();
        HandOnPlainly(handOffs + ranges.m_uHandOffs, handOffs + ranges.m_uOwnHandOffs);
        for (std::uint32_t i = ranges.m_uOwnHandOffs; i != ranges.m_uHandOffsEnd; ++i)
            handOffs[i].m_pDestination->TakeDataFrom(*handOffs[i].m_pSource);
        for (std::uint32_t i = ranges.m_uInvalidated; i != ranges.m_uCleared; ++i)
            ports[i]->Invalidate();
        for (std::uint32_t i = ranges.m_uCleared; i != ranges.m_uPortsEnd; ++i)
            ports[i]->SetValid(false);
    }
    // A scope without a run: whether the whole run still goes on.
    bool RunsOn() const { return !m_pBlueprint || m_pBlueprint->GetPortRemovals() == m_ulPortRemovals; }

    ScopeExecuter* m_pExecuter = nullptr;
    // The plan's run of the scope, read in every run; null for a scope without a run.
    const ExecutionPlan::ScopeRun* m_pRun = nullptr;
    Scope* m_pScope = nullptr;
    const Blueprint* m_pBlueprint = nullptr;
    unsigned long m_ulPortRemovals = 0;
};

template <bool TestBefore, bool Fed>
inline bool PreparedScope::RunTesting(const PreparedScope& first) const
{
    ScopeExecuter& executer = *first.m_pExecuter;
    executer.InterruptionPoint(m_pScope);
    const ExecutionPlan::ScopeRun* const run = m_pRun;
    if (!Fed && !run)
        return RunsOn();
    bool* const runningMark = &run->m_bRunning;
    const Blueprint& blueprint = *first.m_pBlueprint;
    const unsigned long portRemovals = first.m_ulPortRemovals;
    if (TestBefore && blueprint.GetPortRemovals() != portRemovals)
        return false;
    struct Running
    {
        bool& m_bMark;
        ~Running() { m_bMark = false; }
    };
    *runningMark = true;
    const Running running{*runningMark};

    if (!Fed)
        HandOnPlainly(run->m_Feeds.data(), run->m_Feeds.data() + run->m_Feeds.size());

    const ExecutionPlan::ItemStep* step = run->m_Items.data();
    if (run->m_Items.empty())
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
        const std::uint64_t moreAndLast = step->m_ulMoreAndLast;
        if (moreAndLast > 1)
            HandOnFurther(run->m_More[(moreAndLast >> 1) - 1]);
        // The common item is done with its hand-off and its three cleared ports (or the scratch port in
        // their place).
        step->m_pCleared[0]->SetValid(false);
        step->m_pCleared[1]->SetValid(false);
        step->m_pCleared[2]->SetValid(false);
        if (moreAndLast & 1)
            return true;
        ++step;
        executer.InterruptionPoint(m_pScope);
    }
}
} // namespace DiveDedav
} // namespace Ulvo
