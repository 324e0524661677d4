// The default executer: follows the blueprint's laid-out run.
#include "DiveDedav/DefaultScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeItem.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
// Out of line, so that the run's own code carries nothing of the message.
[[noreturn, gnu::noinline, gnu::cold]] void ThrowRunFromInside(const Scope& scope)
{
    throw std::runtime_error("The scope \"" + scope.GetName() + "\" was asked to run from inside itself; the run stops.");
}
} // namespace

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
    // holds it) would recurse until the stack is gone. Its run is marked while it runs, and unmarked
    // however it ends.
    if (run->m_bRunning)
        ThrowRunFromInside(*scope);
    struct Running
    {
        const ExecutionPlan::ScopeRun& m_Run;
        ~Running() { m_Run.m_bRunning = false; }
    };
    run->m_bRunning = true;
    const Running running{*run};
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
        if (Port* const destination = step->m_pHandedTo)
            destination->Port::TakeDataFrom(*step->m_pCleared[0]);
        const std::uint64_t counts = step->m_ulCounts;
        if (counts != 0)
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
        // The common item is done with its hand-off and its three cleared ports (or the scratch port in
        // their place); the flags of another one's further ports are cleared from the run's array.
        step->m_pCleared[0]->SetValid(false);
        step->m_pCleared[1]->SetValid(false);
        step->m_pCleared[2]->SetValid(false);
        if (counts != 0)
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
