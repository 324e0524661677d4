// "Ctrl.While": runs its condition scope, and while "Test" holds its body scope, feeding the body's
// results back into the loop variables.
#include "CtrlFlowNode_While.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PreparedScope.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"

#include <type_traits>
#include <vector>

namespace ControlFlow
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;
using Ulvo::DiveDedav::PortType;
using Ulvo::DiveDedav::PreparedScope;
using Ulvo::DiveDedav::Scope;
using Ulvo::DiveDedav::ScopeHandle;

CtrlFlowNode_While::CtrlFlowNode_While(Ulvo::Core& core, const std::string& name)
    : ControlFlowFilter(core, name, "While-Loop")
{
}

CtrlFlowNode_While::~CtrlFlowNode_While() {}

void CtrlFlowNode_While::CreatePorts()
{
    hScopeCondition = AddScope(std::unique_ptr<Scope>(new Scope("Condition")));
    hScopeWhile = AddScope(std::unique_ptr<Scope>(new Scope("While")));
    AddScopePortTo(hScopeCondition, hPortCondition,
                   std::make_unique<Ulvo::BoolPort>(PortSettings(PortType::Receiving, "Test", false)));
}

void CtrlFlowNode_While::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hScopeCondition", hScopeCondition);
    serializer.Serialize("hScopeWhile", hScopeWhile);
    serializer.Serialize("hPortCondition", hPortCondition);
}

void CtrlFlowNode_While::AddScopePort(PortHandle<Port>& out, std::unique_ptr<Port> port, int kind, ScopeHandle scope)
{
    out = PortHandle<Port>();
    if (!port || (!scope.IsEmpty() && scope == hScopeCondition && !port->IsSourcePort()))
        return;

    const bool inbound = kind != Ulvo::DiveDedav::ScopeOutput;
    const bool outbound = kind != Ulvo::DiveDedav::ScopeInput;
    Chain condition, body;
    std::vector<ChainPort> ports;
    if (inbound)
        ports.push_back({ScopeHandle(), PortType::Receiving, &condition.m_OuterReceiving});
    if (outbound)
        ports.push_back({ScopeHandle(), PortType::Source, &condition.m_OuterSource});
    if (inbound)
    {
        ports.push_back({hScopeCondition, PortType::Source, &condition.m_InnerSource});
        ports.push_back({hScopeWhile, PortType::Source, &body.m_InnerSource});
    }
    if (outbound)
        ports.push_back({hScopeWhile, PortType::Receiving, &body.m_InnerReceiving});
    if (!PlaceChainPorts(out, std::move(port), scope, ports))
        return;

    // Both scopes know the chain under the same outer pair.
    body.m_OuterReceiving = condition.m_OuterReceiving;
    body.m_OuterSource = condition.m_OuterSource;
    AddChain(hScopeCondition, condition);
    AddChain(hScopeWhile, body);
}

void CtrlFlowNode_While::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    // Both scopes' chains and "Test" are resolved once for all passes, and again after a scope's run
    // that changed a chain. Each pass hands a scope's chains on before its run, but for the steady
    // ones (scope inputs), whose hand-on would change nothing after the first: those are due once
    // after the chains were resolved, before the scope's next run. "Test" is due after the condition
    // ran, so that a handle that does not resolve throws only then.
    const ResolvedChains* conditionChains = nullptr;
    const ResolvedChains* bodyChains = nullptr;
    // What a pass hands on before each run, as one range of a copy each: before the body's run the
    // chains into it, after it the feedback and the chains into the condition, which follow each
    // other. When both scopes have runs, the loop also hands their feeds on, which the runs would do
    // first, right after the chains into them. The first run of the condition takes its chains alone.
    HandOffRange conditionFeeds{}, bodyFeeds{};
    std::vector<Ulvo::DiveDedav::ExecutionPlan::HandOff> beforeBody, afterBody;
    const auto append = [](std::vector<Ulvo::DiveDedav::ExecutionPlan::HandOff>& pairs, const HandOffRange& range) {
        pairs.insert(pairs.end(), range.m_pBegin, range.m_pEnd);
    };
    const auto all = [](const std::vector<Ulvo::DiveDedav::ExecutionPlan::HandOff>& pairs) {
        return HandOffRange{pairs.data(), pairs.data() + pairs.size()};
    };
    const auto keepRanges = [&] {
        beforeBody.clear();
        append(beforeBody, UnsteadyRangeOf(*bodyChains));
        append(beforeBody, bodyFeeds);
        afterBody.clear();
        append(afterBody, RangeOf(*bodyChains, FedBack));
        append(afterBody, UnsteadyRangeOf(*conditionChains));
        append(afterBody, conditionFeeds);
    };
    const Ulvo::BoolPort* test = nullptr;
    bool conditionSteadyDue = true, bodySteadyDue = true, testDue = true;
    const auto keepResolved = [&] {
        if (!ResolvedChainsHold())
        {
            ResolveChains();
            conditionSteadyDue = bodySteadyDue = testDue = true;
        }
        conditionChains = &ResolvedChainsOf(hScopeCondition);
        bodyChains = &ResolvedChainsOf(hScopeWhile);
        keepRanges();
    };
    const auto handSteady = [](bool& due, const ResolvedChains& chains) {
        if (due)
            HandOn(SteadyRangeOf(chains));
        due = false;
    };
    // The passes compare the chains' count of changes with this after each run, and catch up when it
    // differs: it is the count itself while nothing is due, and one already past while something is
    // (the count only grows), so that the next point of a pass catches up. Without a blueprint, whose
    // removed ports the resolved chains cannot follow, they are resolved again after every run.
    unsigned long chainChanges = 0;
    const auto settle = [&] {
        chainChanges = GetChainChanges() - (conditionSteadyDue || bodySteadyDue || testDue ? 1 : 0);
    };
    // After a run of the condition: whether "Test" holds. One that nothing delivered to reads as false.
    const auto value = [&test] {
        const bool* data = test->GetData();
        return data && *data;
    };
    // The same, catching up with the chains first; when "Test" holds and the body's run is prepared,
    // its steady chains are handed on if due.
    const auto catchUpAndHolds = [&](bool bodyPrepared) {
        keepResolved();
        if (testDue)
            test = &*hPortCondition;
        testDue = false;
        const bool holding = value();
        if (holding && bodyPrepared)
            handSteady(bodySteadyDue, *bodyChains);
        settle();
        return holding;
    };
    const auto holds = [&](bool bodyPrepared) {
        return GetChainChanges() == chainChanges ? value() : catchUpAndHolds(bodyPrepared);
    };
    // The scopes' runs are found once, the body's before its first pass. A run ends the whole run at
    // once when an item removed a port (the executer runs no scope of it any more, so the loop, whose
    // "Test" would never change again, ends as well); only the first run tests that before it runs,
    // since between two runs the loop does nothing that removes a port. The runs are compiled into the
    // passes below, the first condition apart.
    keepResolved();
    const PreparedScope condition = executer.PrepareScope(hScopeCondition.GetScope());
    handSteady(conditionSteadyDue, *conditionChains);
    settle();
    HandOn(UnsteadyRangeOf(*conditionChains));
    if (!condition.Run())
        return;
    if (holds(false))
    {
        const PreparedScope body = executer.PrepareScope(hScopeWhile.GetScope());
        handSteady(bodySteadyDue, *bodyChains);
        settle();
        // When both scopes have runs, the loop hands their feeds on with their chains.
        const bool fed = condition.HasRun() && body.HasRun();
        if (fed)
        {
            const auto feeds = [](const PreparedScope& scope) {
                const auto range = scope.Feeds();
                return HandOffRange{range.first, range.second};
            };
            conditionFeeds = feeds(condition);
            bodyFeeds = feeds(body);
            keepRanges();
        }
        // The passes, compiled once for each way of running the scopes (fed or not, a type here), so
        // that a pass tests neither way and keeps more of its values in registers. False when the
        // whole run ends.
        const auto passes = [&](auto fedRuns) {
            do
            {
                HandOn(all(beforeBody));
                if (!(fedRuns ? body.RunFedBeside(condition) : body.RunAgain()))
                    return false;
                // The condition's steady chains, when due, go before the feedback: that writes only the outer
                // ports of loop variables, which they do not read.
                if (GetChainChanges() != chainChanges)
                {
                    keepResolved();
                    handSteady(conditionSteadyDue, *conditionChains);
                    settle();
                }
                HandOn(all(afterBody));
                if (!(fedRuns ? condition.RunFedBeside(condition) : condition.RunAgain()))
                    return false;
            } while (holds(true));
            return true;
        };
        if (!(fed ? passes(std::true_type()) : passes(std::false_type())))
            return;
        // A scope output takes the last pass's result; without a pass it keeps what it had. For a loop
        // variable this is the pointer the feedback left at its input, which it takes next in any case.
        HandOn(*bodyChains, OutOfScope);
    }
    HandOn(*conditionChains, PastScope);
}

namespace
{
const Ulvo::DiveDedav::ControlFlowFilterRegistrar
    s_Registrar("Ctrl.While", Ulvo::DiveDedav::MakeControlFlowFilterFactory<CtrlFlowNode_While>());
} // namespace
} // namespace ControlFlow
