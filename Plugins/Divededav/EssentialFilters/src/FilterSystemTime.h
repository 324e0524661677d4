// The platform's current time on an output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"

#include <string>

namespace EssentialFilters
{
// Output "System Time" (handle "hOutputTime"): the platform clock's seconds, valid every run.
class FilterSystemTime : public Ulvo::DiveDedav::Filter
{
public:
    FilterSystemTime(Ulvo::Core& core, const std::string& name);
    ~FilterSystemTime() override;

    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;

private:
    float m_fTime = 0.0f;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hOutputTime;
};
} // namespace EssentialFilters
