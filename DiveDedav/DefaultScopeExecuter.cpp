// The default executer: follows the blueprint's laid-out run.
#include "DiveDedav/DefaultScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/ScopeItem.h"

#include <utility>

namespace Ulvo
{
namespace DiveDedav
{
DefaultScopeExecuter::DefaultScopeExecuter() {}

DefaultScopeExecuter::~DefaultScopeExecuter() {}

void DefaultScopeExecuter::ExecuteBlueprint(std::shared_ptr<Blueprint> blueprint)
{
    if (!blueprint || !blueprint->IsValidated())
        return;
    m_pBlueprint = std::move(blueprint);
    m_pPlan = m_pBlueprint->GetExecutionPlan();
    m_ulPortRemovals = m_pPlan ? m_pPlan->GetPortRemovals() : 0;
    for (RecentRun& recent : m_RecentRuns)
        recent = RecentRun();
    if (!m_pPlan)
        return;
    ExecuteScope(m_pBlueprint->GetGlobalScope().GetScope());
}

void DefaultScopeExecuter::ExecuteScope(Scope* scope)
{
    // A null scope, a scope unknown to the plan and any scope before a plan have no run.
    const ExecutionPlan::ScopeRun* run = FindScopeRun(scope);
    if (!run)
        return;
    const Blueprint& blueprint = *m_pBlueprint;
    const unsigned long portRemovals = m_ulPortRemovals;
    if (blueprint.GetPortRemovals() != portRemovals)
        return;
    InterruptionPoint(scope);

    HandOnPlainly(run->m_Feeds.data(), run->m_Feeds.data() + run->m_Feeds.size());

    const ExecutionPlan::HandOff* handOff = run->m_HandOffs.data();
    Port* const* port = run->m_Ports.data();
    const ExecutionPlan::ItemStep* step = run->m_Items.data();
    const ExecutionPlan::ItemStep* const end = step + run->m_Items.size();
    if (step == end)
        return;
    // The scope's interruption point above is also its first item's: nothing runs in between.
    for (;;)
    {
        step->m_pItem->Execute(*this);
        if (blueprint.GetPortRemovals() != portRemovals)
            return;
        // The hand-ons first, as they read their sources' flags; then the item's ports, each of which
        // touches only itself: those with their own Invalidate (rare: only then the item is marked),
        // and the flags of the others cleared.
        HandOnPlainly(handOff, step->m_pEndPlainHandOff);
        handOff = step->m_pEndPlainHandOff;
        if (step->m_bOwnHandOns)
        {
            for (; handOff != step->m_pEndHandOff; ++handOff)
                handOff->m_pDestination->TakeDataFrom(*handOff->m_pSource);
            for (; port != step->m_pEndInvalidated; ++port)
                (*port)->Invalidate();
        }
        for (; port != step->m_pEndCleared; ++port)
            (*port)->SetValid(false);
        if (++step == end)
            return;
        InterruptionPoint(scope);
    }
}

const ExecutionPlan::ScopeRun* DefaultScopeExecuter::FindScopeRunInPlan(const Scope* scope)
{
    m_RecentRuns[1] = m_RecentRuns[0];
    m_RecentRuns[0] = RecentRun{scope, m_pPlan ? m_pPlan->FindScopeRun(scope) : nullptr};
    return m_RecentRuns[0].m_pRun;
}
} // namespace DiveDedav
} // namespace Ulvo
