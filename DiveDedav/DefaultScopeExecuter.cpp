// The default executer: follows the blueprint's laid-out run.
#include "DiveDedav/DefaultScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeItem.h"

#include <algorithm>
#include <stdexcept>
#include <string>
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
    // A scope run from inside itself (a control-flow filter whose scope handle names a scope that
    // holds it) would recurse until the stack is gone.
    if (std::find(m_RunningScopes.begin(), m_RunningScopes.end(), scope) != m_RunningScopes.end())
        throw std::runtime_error("The scope \"" + scope->GetName() +
                                 "\" was asked to run from inside itself; the run stops.");
    struct Running
    {
        std::vector<const Scope*>& m_Scopes;
        ~Running() { m_Scopes.pop_back(); }
    };
    m_RunningScopes.push_back(scope);
    const Running running{m_RunningScopes};
    InterruptionPoint(scope);

    HandOnPlainly(run->m_Feeds.data(), run->m_Feeds.data() + run->m_Feeds.size());

    const ExecutionPlan::ItemStep* step = run->m_Items.data();
    const ExecutionPlan::ItemStep* const end = step + run->m_Items.size();
    if (step == end)
        return;
    // Where the next item's ranges start in the run's arrays, which the common item does not use.
    const ExecutionPlan::HandOff* handOff = run->m_HandOffs.data();
    Port* const* port = run->m_Ports.data();
    const ExecutionPlan::OwnHandOns* own = run->m_OwnHandOns.data();
    // The scope's interruption point above is also its first item's: nothing runs in between.
    for (;;)
    {
        step->m_pItem->Execute(*this);
        if (blueprint.GetPortRemovals() != portRemovals)
            return;
        // The hand-ons first, as they read their sources' flags; then the item's ports, each of which
        // touches only itself: those with their own Invalidate, and the flags of the others cleared.
        if (step->m_ulCounts != 0)
        {
            const ExecutionPlan::HandOff* const endPlain = handOff + step->PlainHandOffs();
            HandOnPlainly(handOff, endPlain);
            handOff = endPlain;
            if (step->HasOwnHandOns())
            {
                for (const ExecutionPlan::HandOff* const endOwn = handOff + own->m_uHandOffs; handOff != endOwn;
                     ++handOff)
                    handOff->m_pDestination->TakeDataFrom(*handOff->m_pSource);
                for (Port* const* const endInvalidated = port + own->m_uInvalidated; port != endInvalidated; ++port)
                    (*port)->Invalidate();
                ++own;
            }
        }
        // The common item is done with its two cleared ports (or the scratch port in their place); the
        // flags of another one's further ports are cleared from the run's array.
        step->m_pCleared[0]->SetValid(false);
        step->m_pCleared[1]->SetValid(false);
        if (step->m_ulCounts != 0)
            for (Port* const* const endCleared = port + step->MoreCleared(); port != endCleared; ++port)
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
