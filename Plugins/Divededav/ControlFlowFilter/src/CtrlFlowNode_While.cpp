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
    // Both scopes' chains are resolved once for all passes, and again after a scope's run that changed
    // a chain; without a blueprint, whose removed ports the resolved chains cannot follow, after every
    // run. "Test" is resolved where it is first read, so that a handle that does not resolve throws
    // only after the condition ran.
    const bool withBlueprint = GetBlueprint() != nullptr;
    const ResolvedChains* conditionChains = nullptr;
    const ResolvedChains* bodyChains = nullptr;
    HandOffRange intoCondition{}, intoBody{}, fedBack{};
    const Ulvo::BoolPort* test = nullptr;
    unsigned long chainChanges = 0;
    const auto resolve = [&] {
        if (!ResolvedChainsHold())
            ResolveChains();
        conditionChains = &ResolvedChainsOf(hScopeCondition);
        bodyChains = &ResolvedChainsOf(hScopeWhile);
        intoCondition = RangeOf(*conditionChains, IntoScope);
        intoBody = RangeOf(*bodyChains, IntoScope);
        fedBack = RangeOf(*bodyChains, FedBack);
        chainChanges = GetChainChanges();
    };
    const auto resolveIfChanged = [&] {
        if (!withBlueprint || GetChainChanges() != chainChanges)
            resolve();
    };
    resolve();
    // The scopes' runs are found once, the body's before its first pass. A run ends the whole run
    // at once when an item removed a port (the executer runs no scope of it any more, so the loop,
    // whose "Test" would never change again, ends as well).
    const PreparedScope condition = executer.PrepareScope(hScopeCondition.GetScope());
    PreparedScope body;
    bool passed = false;
    for (;;)
    {
        HandOn(intoCondition);
        if (!condition.Run())
            return;
        resolveIfChanged();
        if (!test)
            test = &*hPortCondition;
        // A "Test" that nothing delivered to reads as false: the loop ends.
        const bool* holds = test->GetData();
        if (!holds || !*holds)
            break;
        if (!passed)
            body = executer.PrepareScope(hScopeWhile.GetScope());
        passed = true;
        HandOn(intoBody);
        if (!body.Run())
            return;
        resolveIfChanged();
        HandOn(fedBack);
    }
    // A scope output takes the last pass's result; without a pass it keeps what it had. For a loop
    // variable this is the pointer the feedback left at its input, which it takes next in any case.
    if (passed)
        HandOn(*bodyChains, OutOfScope);
    HandOn(*conditionChains, PastScope);
}

namespace
{
const Ulvo::DiveDedav::ControlFlowFilterRegistrar
    s_Registrar("Ctrl.While", Ulvo::DiveDedav::MakeControlFlowFilterFactory<CtrlFlowNode_While>());
} // namespace
} // namespace ControlFlow
