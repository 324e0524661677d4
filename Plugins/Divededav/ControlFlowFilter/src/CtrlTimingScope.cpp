// "Ctrl.TimingScope": runs its scope once per run and measures how long that took.
#include "CtrlTimingScope.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"
#include "Platform/System.h"

namespace ControlFlow
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;
using Ulvo::DiveDedav::PortType;
using Ulvo::DiveDedav::Scope;
using Ulvo::DiveDedav::ScopeHandle;

// Execute hands outside values into the scope, runs it between two clock readings, hands the
// results out and then delivers the difference. It relies on the scope and port handles that
// CreatePorts fills and Serialize reads or writes by name.
CtrlTimingScope::CtrlTimingScope(Ulvo::Core& core, const std::string& name)
    : ControlFlowFilter(core, name, "Timed Scope")
{
}

CtrlTimingScope::~CtrlTimingScope() {}

void CtrlTimingScope::CreatePorts()
{
    hScopeTimed = AddScope(std::unique_ptr<Scope>(new Scope("Timed Scope")));
    AddPort(hOutputTime, std::make_unique<Ulvo::FloatPort>(PortSettings(PortType::Source, "Time", false)));
}

void CtrlTimingScope::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    // These keys stand in saved files, so a renamed key would no longer match files written
    // before.
    serializer.Serialize("hScopeTimed", hScopeTimed);
    serializer.Serialize("hOutputTime", hOutputTime);
}

void CtrlTimingScope::AddScopePort(PortHandle<Port>& out, std::unique_ptr<Port> port, int kind, ScopeHandle scope)
{
    AddChainOfKind(out, std::move(port), kind, scope, hScopeTimed);
}

void CtrlTimingScope::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    HandChainsIntoScope(hScopeTimed);
    const float t0 = Ulvo::System::GetCurrentSystemTime();
    executer.ExecuteScope(hScopeTimed.GetScope());
    const float t1 = Ulvo::System::GetCurrentSystemTime();
    // Kept in a member because "Time" is given its address, not a copy: a local would be gone when
    // a later filter reads the port. Readings of 10.0 and 10.25 give 0.25.
    m_fTime = t1 - t0;
    HandChainsOutOfScope(hScopeTimed);
    (*hOutputTime).SetData(&m_fTime, true);
}

namespace
{
const Ulvo::DiveDedav::ControlFlowFilterRegistrar
    s_Registrar("Ctrl.TimingScope", Ulvo::DiveDedav::MakeControlFlowFilterFactory<CtrlTimingScope>());
} // namespace
} // namespace ControlFlow
