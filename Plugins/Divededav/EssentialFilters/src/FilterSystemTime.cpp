// The system-time filter.
#include "FilterSystemTime.h"

#include "Platform/System.h"

#include <memory>

namespace EssentialFilters
{
// Reads the platform clock in each run and hands the reading on, flagged valid even if it equals
// the last one. The display name is fixed, whatever type name the filter is registered under.
FilterSystemTime::FilterSystemTime(Ulvo::Core& core, const std::string& name)
    : Filter(core, name, "GetCurrentSystemTime")
{
}

FilterSystemTime::~FilterSystemTime() = default;

void FilterSystemTime::Execute(Ulvo::DiveDedav::ScopeExecuter&)
{
    m_fTime = Ulvo::System::GetCurrentSystemTime();
    // The port takes an address, hence a member that outlives this call.
    m_hOutputTime->SetData(&m_fTime, true);
}

void FilterSystemTime::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hOutputTime", m_hOutputTime);
}

void FilterSystemTime::CreatePorts()
{
    using namespace Ulvo::DiveDedav;
    AddPort(m_hOutputTime, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "System Time", false)));
}
} // namespace EssentialFilters
