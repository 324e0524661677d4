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
    const unsigned long portRemovals = m_pPlan->GetPortRemovals();
    if (blueprint.GetPortRemovals() != portRemovals)
        return;
    InterruptionPoint(scope);

    HandOnPlainly(run->m_Feeds.data(), run->m_Feeds.data() + run->m_Feeds.size());

    const ExecutionPlan::HandOff* const handOffs = run->m_HandOffs.data();
    Port* const* const ports = run->m_Ports.data();
    const ExecutionPlan::HandOff* handOff = handOffs;
    Port* const* port = ports;
    for (const ExecutionPlan::ItemStep& step : run->m_Items)
    {
        InterruptionPoint(scope);
        step.m_pItem->Execute(*this);
        if (blueprint.GetPortRemovals() != portRemovals)
            return;
        // No hand-on reads another port's flag, so the source ports' flags are cleared after all
        // of the item's hand-ons.
        for (const ExecutionPlan::HandOff* const end = handOffs + step.m_uiEndHandOff; handOff != end; ++handOff)
            handOff->m_pDestination->TakeDataFrom(*handOff->m_pSource);
        for (Port* const* const end = ports + step.m_uiEndSource; port != end; ++port)
            (*port)->SetValid(false);
        for (Port* const* const end = ports + step.m_uiEndPort; port != end; ++port)
            (*port)->Invalidate();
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
