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
    if (!scope || !m_pPlan || !m_pBlueprint)
        return;
    const ExecutionPlan::ScopeRun* run = FindScopeRun(scope);
    const Blueprint& blueprint = *m_pBlueprint;
    const unsigned long portRemovals = m_pPlan->GetPortRemovals();
    if (!run || blueprint.GetPortRemovals() != portRemovals)
        return;
    InterruptionPoint(scope);

    // A plain hand-on of pointer and flag, also into container ports.
    for (const ExecutionPlan::Feed& feed : run->m_Feeds)
        feed.m_pDestination->Port::TakeDataFrom(*feed.m_pSource);

    Port* const* destinations = run->m_Destinations.data();
    const ExecutionPlan::SourceStep* sources = run->m_Sources.data();
    Port* const* receiving = run->m_Receiving.data();
    for (const ExecutionPlan::ItemStep& step : run->m_Items)
    {
        InterruptionPoint(scope);
        step.m_pItem->Execute(*this);
        if (blueprint.GetPortRemovals() != portRemovals)
            return;
        for (unsigned int s = step.m_uiFirstSource; s != step.m_uiEndSource; ++s)
        {
            const ExecutionPlan::SourceStep& source = sources[s];
            for (unsigned int d = source.m_uiFirstDestination; d != source.m_uiEndDestination; ++d)
                destinations[d]->TakeDataFrom(*source.m_pPort);
            source.m_pPort->SetValid(false);
        }
        for (unsigned int r = step.m_uiFirstReceiving; r != step.m_uiEndReceiving; ++r)
            receiving[r]->Invalidate();
    }
}

const ExecutionPlan::ScopeRun* DefaultScopeExecuter::FindScopeRunInPlan(const Scope* scope)
{
    m_RecentRuns[1] = m_RecentRuns[0];
    m_RecentRuns[0] = RecentRun{scope, m_pPlan->FindScopeRun(scope)};
    return m_RecentRuns[0].m_pRun;
}
} // namespace DiveDedav
} // namespace Ulvo
