// "Ctrl.While": a while loop over a condition scope and a body scope.
#pragma once

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/DefaultPorts.h"

#include <memory>
#include <string>

namespace ControlFlow
{
// Each pass runs "Condition", reads its port "Test" and, while that is true, runs "While" and feeds
// the body's results back into the loop variables; once "Test" is false (or has no value) the
// loop variables' current values become the outputs. Only pointers move, never values.
//
// Chains (outer receiving, outer source) are entered in both scopes' chain maps: in "Condition"
// with the condition's inner source port alone, in "While" with the body's inner source and
// receiving ports. A loop variable has all five ports, a scope input the input and both inner
// source ports, a scope output the output and the body's receiving port.
class CtrlFlowNode_While : public Ulvo::DiveDedav::ControlFlowFilter
{
public:
    bool ChangesByItself() const override { return false; }
    CtrlFlowNode_While(Ulvo::Core& core, const std::string& name);
    ~CtrlFlowNode_While() override;

    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    // A receiving port offered to "Condition" is refused (the condition delivers nothing but
    // "Test"): it is destroyed and the out handle stays empty.
    void AddScopePort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& out,
                      std::unique_ptr<Ulvo::DiveDedav::Port> port, int kind,
                      Ulvo::DiveDedav::ScopeHandle scope) override;

    // Each saved under its own name.
    Ulvo::DiveDedav::ScopeHandle hScopeCondition;
    Ulvo::DiveDedav::ScopeHandle hScopeWhile;
    Ulvo::DiveDedav::PortHandle<Ulvo::BoolPort> hPortCondition;
};
} // namespace ControlFlow
