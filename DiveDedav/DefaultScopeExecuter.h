// Runs a validated blueprint: items in order, each followed by handing its outputs on.
#pragma once

#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/ScopeExecuter.h"

#include <memory>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Made fresh for every run. Values travel as pointers with their valid flags; nothing
// is copied. An exception of an item ends the run at once and passes on.
class DefaultScopeExecuter : public ScopeExecuter
{
public:
    DefaultScopeExecuter();
    ~DefaultScopeExecuter() override;

    // Runs the global scope once; does nothing when the blueprint is not validated.
    void ExecuteBlueprint(std::shared_ptr<Blueprint> blueprint);
    // Feeds the scope's inner source ports on, then runs each item and hands its source
    // ports on to their receiving ports, clears their flags and invalidates the item's
    // receiving ports. A scope unknown to the run, or a run whose blueprint lost a port
    // meanwhile (an item removed one), runs nothing more. A scope asked to run while it runs
    // (from one of its own items) throws std::runtime_error, which ends the run.
    void ExecuteScope(Scope* scope) override;

private:
    // The plan's run of the scope, null when it has none. The last two scopes' runs are kept (a
    // null scope's null run at first): a loop runs its condition and its body in turn, many times,
    // and finds them here inline.
    const ExecutionPlan::ScopeRun* FindScopeRun(const Scope* scope)
    {
        if (m_RecentRuns[0].m_pScope == scope)
            return m_RecentRuns[0].m_pRun;
        if (m_RecentRuns[1].m_pScope == scope)
            return m_RecentRuns[1].m_pRun;
        return FindScopeRunInPlan(scope);
    }
    // A scope not among the kept two: its run from the plan becomes the first kept one.
    const ExecutionPlan::ScopeRun* FindScopeRunInPlan(const Scope* scope);

    struct RecentRun
    {
        const Scope* m_pScope = nullptr;
        const ExecutionPlan::ScopeRun* m_pRun = nullptr;
    };
    RecentRun m_RecentRuns[2];
    // The scopes running now, outermost first.
    std::vector<const Scope*> m_RunningScopes;
    // The plan's count of removed ports, which the blueprint's must still match.
    unsigned long m_ulPortRemovals = 0;
};
} // namespace DiveDedav
} // namespace Ulvo
