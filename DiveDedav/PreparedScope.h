// A scope's run, found once and then run as often as a control-flow filter needs.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/ScopeItem.h"

namespace Ulvo
{
namespace DiveDedav
{
// What ScopeExecuter::PrepareScope hands out: the plan's run of one scope together with the
// executer and the blueprint's count of removed ports it runs under. A loop prepares its scopes
// once in its Execute and runs them in every pass, so that a pass does not look the scope up.
// Valid for the executer's current run.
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
    // to their receiving ports, clears their flags and invalidates the item's receiving ports,
    // with an interruption point after each item. False when the whole run ends: a port of the
    // blueprint was removed before or during this run (by an item), so that no port the plan points
    // to may be touched again. A scope unknown to the plan runs nothing. The scope is marked as
    // running while it runs, and unmarked however the run ends, so that a request to run it from
    // inside itself is refused. Compiled into its caller: a call per run would cost the while loop
    // about a tenth of its pass.
    [[gnu::always_inline]] bool Run() const;
    // The scope asked for, null for a prepared scope that runs nothing.
    Scope* GetScope() const { return m_pScope; }

private:
    ScopeExecuter* m_pExecuter = nullptr;
    // The plan's run of the scope; null for a scope without a run.
    const ExecutionPlan::ScopeRun* m_pRun = nullptr;
    Scope* m_pScope = nullptr;
    const Blueprint* m_pBlueprint = nullptr;
    unsigned long m_ulPortRemovals = 0;
};

inline bool PreparedScope::Run() const
{
    ScopeExecuter& executer = *m_pExecuter;
    executer.InterruptionPoint(m_pScope);
    if (m_pBlueprint && m_pBlueprint->GetPortRemovals() != m_ulPortRemovals)
        return false;
    if (!m_pRun)
        return true;
    // Read once: after each item's Execute, which the compiler cannot see into, members would be
    // read again.
    const ExecutionPlan::ScopeRun& run = *m_pRun;
    const Blueprint& blueprint = *m_pBlueprint;
    const unsigned long portRemovals = m_ulPortRemovals;
    Scope* const scope = m_pScope;
    struct Running
    {
        bool& m_bMark;
        ~Running() { m_bMark = false; }
    };
    run.m_bRunning = true;
    const Running running{run.m_bRunning};

    HandOnPlainly(run.m_Feeds.data(), run.m_Feeds.data() + run.m_Feeds.size());
    const ExecutionPlan::HandOff* handOff = run.m_HandOffs.data();
    Port* const* port = run.m_Cleared.data();
    // The scope's interruption point above is also its first item's: only the feeds run in between.
    const ExecutionPlan::ItemStep* step = run.m_Items.data();
    const ExecutionPlan::ItemStep* const end = step + run.m_Items.size();
    while (step != end)
    {
        step->m_pItem->Execute(executer);
        if (blueprint.GetPortRemovals() != portRemovals)
            return false;
        // The hand-ons first, as they read their sources' flags; then the item's ports, each of which
        // touches only itself: those with their own Invalidate, and the flags of the others cleared.
        HandOnPlainly(handOff, step->m_pHandOffsEnd);
        handOff = step->m_pHandOffsEnd;
        if (const ExecutionPlan::OwnHandOns* own = step->m_pOwn)
        {
            for (const ExecutionPlan::HandOff& ownHandOff : own->m_HandOffs)
                ownHandOff.m_pDestination->TakeDataFrom(*ownHandOff.m_pSource);
            for (Port* invalidated : own->m_Invalidated)
                invalidated->Invalidate();
        }
        for (; port != step->m_pClearedEnd; ++port)
            (*port)->SetValid(false);
        if (++step != end)
            executer.InterruptionPoint(scope);
    }
    return true;
}
} // namespace DiveDedav
} // namespace Ulvo
