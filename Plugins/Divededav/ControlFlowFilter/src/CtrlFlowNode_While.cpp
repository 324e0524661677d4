// "Ctrl.While": runs its condition scope, and while "Test" holds its body scope, feeding the body's
// results back into the loop variables.
#include "CtrlFlowNode_While.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PreparedScope.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"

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
    // that changed a chain. "Test" is resolved where it is first read, so that a handle that does
    // not resolve throws only after the condition ran. The first hand-on into a scope after the
    // chains were resolved takes every chain; the later ones leave out the steady chains (scope
    // inputs), whose hand-on would change nothing.
    const ResolvedChains* conditionChains = nullptr;
    const ResolvedChains* bodyChains = nullptr;
    HandOffRange intoCondition{}, intoBody{}, fedBack{}, intoConditionAgain{}, intoBodyAgain{};
    const Ulvo::BoolPort* test = nullptr;
    unsigned long chainChanges = 0;
    const auto keepResolved = [&] {
        if (!ResolvedChainsHold())
            ResolveChains();
        conditionChains = &ResolvedChainsOf(hScopeCondition);
        bodyChains = &ResolvedChainsOf(hScopeWhile);
        intoCondition = RangeOf(*conditionChains, IntoScope);
        intoBody = RangeOf(*bodyChains, IntoScope);
        intoConditionAgain = UnsteadyRangeOf(*conditionChains);
        intoBodyAgain = UnsteadyRangeOf(*bodyChains);
        fedBack = RangeOf(*bodyChains, FedBack);
        test = nullptr;
        // Without a blueprint, which counts changes, the count is taken as one that is already past,
        // so that everything is resolved again after every run (the count only grows).
        chainChanges = GetChainChanges() - (GetBlueprint() ? 0 : 1);
    };
    keepResolved();
    // The scopes' runs are found once, the body's before its first pass. A run ends the whole run at
    // once when an item removed a port (the executer runs no scope of it any more, so the loop, whose
    // "Test" would never change again, ends as well); only the first run tests that before it runs,
    // since between two runs the loop does nothing that removes a port. The runs are compiled into
    // the passes below, the first condition apart.
    const auto keepCurrent = [&] {
        if (GetChainChanges() != chainChanges)
            keepResolved();
    };
    // After a run of the condition: whether "Test" holds. One that nothing delivered to reads as false.
    const auto holds = [&] {
        keepCurrent();
        if (!test)
            test = &*hPortCondition;
        const bool* value = test->GetData();
        return value && *value;
    };
    const PreparedScope condition = executer.PrepareScope(hScopeCondition.GetScope());
    HandOn(intoCondition);
    intoCondition = intoConditionAgain;
    if (!condition.Run())
        return;
    if (holds())
    {
        const PreparedScope body = executer.PrepareScope(hScopeWhile.GetScope());
        do
        {
            HandOn(intoBody);
            intoBody = intoBodyAgain;
            if (!body.RunAgain())
                return;
            keepCurrent();
            HandOn(fedBack);
            HandOn(intoCondition);
            intoCondition = intoConditionAgain;
            if (!condition.RunAgain())
                return;
        } while (holds());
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
