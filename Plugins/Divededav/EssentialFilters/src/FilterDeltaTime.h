// The time since the previous run and the sum of those times.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"

#include <string>

namespace EssentialFilters
{
// Outputs "Delta Time" and "Accumulated" (handles "hDeltaTimeOut", "hAccumulationOut"), both
// valid every run. The last time starts at 0, so the first delta is the clock's value itself.
// The times live as long as the filter and are not stored.
class FilterDeltaTime : public Ulvo::DiveDedav::Filter
{
public:
    FilterDeltaTime(Ulvo::Core& core, const std::string& name);
    ~FilterDeltaTime() override;

    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;

private:
    float m_fLastTime = 0.0f;
    float m_fDeltaTime = 0.0f;
    float m_fAccumulated = 0.0f;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hDeltaTimeOut;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hAccumulationOut;
};
} // namespace EssentialFilters
