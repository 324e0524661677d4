// Runs a validated blueprint: items in order, each followed by handing its outputs on.
#pragma once

#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/ScopeExecuter.h"

#include <memory>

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
    // Runs the scope once, as its prepared scope runs (PreparedScope::Run): feeds the scope's inner
    // source ports on, then runs each item and hands its source ports on to their receiving ports,
    // clears their flags and invalidates the item's receiving ports. A scope unknown to the run, or
    // a run whose blueprint lost a port meanwhile (an item removed one), runs nothing more. A scope
    // asked to run while it runs (from one of its own items) throws std::runtime_error, which ends
    // the run.
    void ExecuteScope(Scope* scope) override;
    PreparedScope PrepareScope(Scope* scope) override;

private:
    // The plan's count of removed ports, which the blueprint's must still match.
    unsigned long m_ulPortRemovals = 0;
};
} // namespace DiveDedav
} // namespace Ulvo
