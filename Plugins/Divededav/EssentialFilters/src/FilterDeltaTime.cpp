// The delta-time filter.
#include "FilterDeltaTime.h"

#include "Platform/System.h"

#include <memory>

namespace EssentialFilters
{
// Each run publishes the time since the previous run and the running sum of those differences,
// both taken from one clock reading.
FilterDeltaTime::FilterDeltaTime(Ulvo::Core& core, const std::string& name)
    : Filter(core, name, "GetCurrentSystemTime")
{
}

FilterDeltaTime::~FilterDeltaTime() = default;

void FilterDeltaTime::Execute(Ulvo::DiveDedav::ScopeExecuter&)
{
    const float time = Ulvo::System::GetCurrentSystemTime();
    m_fDeltaTime = time - m_fLastTime;
    m_fAccumulated += time - m_fLastTime;
    // Must follow both subtractions, or they would give zero. With a last time of 5.0, a run at
    // 5.25 yields 0.25 and adds 0.25 to the sum.
    m_fLastTime = time;
    m_hDeltaTimeOut->SetData(&m_fDeltaTime, true);
    m_hAccumulationOut->SetData(&m_fAccumulated, true);
}

void FilterDeltaTime::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    // Covers the port handles alone; the last time and the sum are not serialized.
    serializer.Serialize("hDeltaTimeOut", m_hDeltaTimeOut);
    serializer.Serialize("hAccumulationOut", m_hAccumulationOut);
}

void FilterDeltaTime::CreatePorts()
{
    using namespace Ulvo::DiveDedav;
    AddPort(m_hDeltaTimeOut, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Delta Time", false)));
    AddPort(m_hAccumulationOut, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Accumulated", false)));
}
} // namespace EssentialFilters
