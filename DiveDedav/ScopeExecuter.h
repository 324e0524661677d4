// The executer that runs one scope of a validated blueprint.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;
class ExecutionPlan;
class PreparedScope;
class Scope;

// What an interrupted run throws: names the control-flow filter whose scope was running (empty
// when the run was in the global scope).
class RunInterrupted : public std::runtime_error
{
public:
    explicit RunInterrupted(const std::string& loopName);
    const std::string& GetLoopName() const { return m_sLoopName; }

private:
    std::string m_sLoopName;
};

// Control-flow filters receive the executer in their Execute and run their scopes
// through it, as often as they need: once through ExecuteScope, or, for a loop's passes, through
// the prepared scope (PreparedScope.h) that PrepareScope found once.
class ScopeExecuter
{
public:
    ScopeExecuter();
    virtual ~ScopeExecuter();
    ScopeExecuter(const ScopeExecuter&) = delete;
    ScopeExecuter& operator=(const ScopeExecuter&) = delete;

    virtual void ExecuteScope(Scope* scope) = 0;
    // The scope's run, to be run (PreparedScope::Run) as ExecuteScope would run it, within this
    // Execute of the filter that asked and not from inside the scope itself. A scope that is
    // running when it is prepared (the filter's scope handle names a scope that holds it) throws
    // as ExecuteScope would.
    virtual PreparedScope PrepareScope(Scope* scope) = 0;

    const std::shared_ptr<Blueprint>& GetBlueprint() const { return m_pBlueprint; }
    // One error row through the running blueprint's logger, when it has one: for a filter that
    // cannot do its work and lets the graph run on.
    void LogError(const std::string& text) const;

    // Whoever runs the graph may end a run that does not return, from another thread: once the
    // flag is set, the run throws RunInterrupted at its next scope pass or item boundary. The
    // flag is not owned; null, as at first, never interrupts.
    void SetInterruptionFlag(const std::atomic<bool>* pFlag) { m_pInterruption = pFlag; }

protected:
    friend class PreparedScope;

    // An interruption point: a null test and one relaxed load, cheap enough for every item.
    void InterruptionPoint(const Scope* scope) const
    {
        if (m_pInterruption && m_pInterruption->load(std::memory_order_relaxed))
            ThrowInterrupted(scope);
    }

    // What the run follows: the plan of the blueprint's last validation, kept for the
    // whole run even if the blueprint is validated again meanwhile.
    std::shared_ptr<const ExecutionPlan> m_pPlan;
    std::shared_ptr<Blueprint> m_pBlueprint;

private:
    [[noreturn]] void ThrowInterrupted(const Scope* scope) const;

    const std::atomic<bool>* m_pInterruption = nullptr;
};
} // namespace DiveDedav
} // namespace Ulvo
