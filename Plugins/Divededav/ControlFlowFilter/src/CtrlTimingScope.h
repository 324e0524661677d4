// "Ctrl.TimingScope": a scope run once per graph run and timed with the platform clock.
#pragma once

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/DefaultPorts.h"

#include <memory>
#include <string>

namespace ControlFlow
{
// Runs "Timed Scope" once per run and offers on "Time" how many seconds that took, as
// Ulvo::System::GetCurrentSystemTime measures it. Only the scope's run lies between the two clock
// readings; the chains hand their values in before and out after it. An exception from the scope
// passes on and "Time" keeps its previous value. The measured time is not saved.
class CtrlTimingScope : public Ulvo::DiveDedav::ControlFlowFilter
{
public:
    CtrlTimingScope(Ulvo::Core& core, const std::string& name);
    ~CtrlTimingScope() override;

    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    // Ports of either direction are accepted in the scope: its results may leave it.
    void AddScopePort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& out,
                      std::unique_ptr<Ulvo::DiveDedav::Port> port, int kind,
                      Ulvo::DiveDedav::ScopeHandle scope) override;

    // Each saved under its own name.
    Ulvo::DiveDedav::ScopeHandle hScopeTimed;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> hOutputTime;

private:
    float m_fTime = 0.0f;
};
} // namespace ControlFlow
