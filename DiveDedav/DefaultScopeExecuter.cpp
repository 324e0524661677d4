// The default executer: follows the blueprint's laid-out run.
#include "DiveDedav/DefaultScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/PreparedScope.h"
#include "DiveDedav/Scope.h"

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
    if (!m_pPlan)
        return;
    ExecuteScope(m_pBlueprint->GetGlobalScope().GetScope());
}

void DefaultScopeExecuter::ExecuteScope(Scope* scope)
{
    PrepareScope(scope).Run();
}

PreparedScope DefaultScopeExecuter::PrepareScope(Scope* scope)
{
    // A null scope, a scope unknown to the plan and any scope before a plan have no run.
    const ExecutionPlan::ScopeRun* run = m_pPlan && scope ? m_pPlan->FindScopeRun(scope) : nullptr;
    // A scope run from inside itself (a control-flow filter whose scope handle names a scope that
    // holds it) would recurse until the stack is gone. Its run is marked while it runs; the filter
    // that prepares it runs it only from its own Execute, outside of it, so the mark is tested here.
    if (run && run->m_bRunning)
        ThrowRunFromInside(*scope);
    return PreparedScope(*this, run, scope, m_pBlueprint.get(), m_ulPortRemovals);
}
} // namespace DiveDedav
} // namespace Ulvo
