// The executer that runs one scope of a validated blueprint.
#pragma once

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;
class ExecutionPlan;
class Scope;

// Control-flow filters receive the executer in their Execute and run their scopes
// through it, as often as they need.
class ScopeExecuter
{
public:
    ScopeExecuter();
    virtual ~ScopeExecuter();
    ScopeExecuter(const ScopeExecuter&) = delete;
    ScopeExecuter& operator=(const ScopeExecuter&) = delete;

    virtual void ExecuteScope(Scope* scope) = 0;

    const std::shared_ptr<Blueprint>& GetBlueprint() const { return m_pBlueprint; }
    // One error row through the running blueprint's logger, when it has one: for a filter that
    // cannot do its work and lets the graph run on.
    void LogError(const std::string& text) const;

protected:
    // What the run follows: the plan of the blueprint's last validation, kept for the
    // whole run even if the blueprint is validated again meanwhile.
    std::shared_ptr<const ExecutionPlan> m_pPlan;
    std::shared_ptr<Blueprint> m_pBlueprint;
};
} // namespace DiveDedav
} // namespace Ulvo
