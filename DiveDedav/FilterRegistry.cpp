// The filter registry: registration, listing and creation by name.
#include "DiveDedav/FilterRegistry.h"

#include "DiveDedav/Exceptions.h"

#include <stdexcept>

namespace Ulvo
{
namespace DiveDedav
{
// Turns names into filters, control-flow filters and ports through three separate maps, so one
// name may stand in each without a clash. Registration assigns into a map; the Create methods look
// the name up, call the stored factory, take ownership of the raw pointer it returns and, for the
// two filter kinds, run the set-up steps in a fixed order. Nothing created is kept here, so
// replacing a factory changes later creations and leaves existing objects alone.
const std::string FilterRegistry::ms_sSingletonName = "Ulvo::DiveDedav::FilterRegistry";

FilterRegistry::FilterRegistry(Core& core) : DependentSingleton<FilterRegistry>(core) {}

FilterRegistry::~FilterRegistry() {}

void FilterRegistry::RegisterFilter(const FilterDesc& desc)
{
    // The key is taken from the record itself, so the two agree; for a new name operator[] first
    // makes an empty record, which needs FilterDesc's default constructor.
    m_MapFilters[desc.m_sName] = desc;
}

void FilterRegistry::RegisterFilter(const std::string& name, FilterDesc::Factory factory)
{
    m_MapFilters[name] = FilterDesc(name, std::string(), std::string(), std::string(), std::move(factory));
}

void FilterRegistry::RegisterControlFlowFilter(const std::string& name, ControlFlowFilterFactory factory)
{
    m_MapControlFlowFilters[name] = std::move(factory);
}

void FilterRegistry::RegisterPort(const std::string& className, PortCreator creator)
{
    m_MapPorts[className] = std::move(creator);
}

std::vector<std::string> FilterRegistry::GetFilterNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_MapFilters)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> FilterRegistry::GetControlFlowFilterNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_MapControlFlowFilters)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> FilterRegistry::GetPortNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_MapPorts)
        names.push_back(entry.first);
    return names;
}

std::vector<FilterDesc> FilterRegistry::GetFilterDescs() const
{
    std::vector<FilterDesc> descs;
    for (const auto& entry : m_MapFilters)
        descs.push_back(entry.second);
    return descs;
}

FilterDesc FilterRegistry::GetFilterDesc(const std::string& name) const
{
    auto it = m_MapFilters.find(name);
    if (it == m_MapFilters.end())
        throw std::runtime_error("Failed to find Filter");
    // Handed out as a copy, so registering the name again later does not alter what the caller
    // holds.
    return it->second;
}

std::shared_ptr<Filter> FilterRegistry::CreateFilter(const std::string& name, unsigned int flags)
{
    auto it = m_MapFilters.find(name);
    if (it == m_MapFilters.end())
        throw std::runtime_error("Failed to create filter \"" + name + "\" because no creator method was found!");
    // Owned from here on, so a throw from CreatePorts or Initialize still destroys the filter.
    std::shared_ptr<Filter> filter(it->second.m_Factory(*m_pCore, name));
    if (!filter)
        throw std::runtime_error("Creational method for filter failed!");
    // The flags are bits: 0 runs both steps, 1 only Initialize, 2 only CreatePorts, 3 neither.
    if (!(flags & CreateFlagSkipPorts))
        filter->CreatePorts();
    if (!(flags & CreateFlagSkipInitialize))
        filter->Initialize();
    return filter;
}

std::shared_ptr<ControlFlowFilter> FilterRegistry::CreateControlFlowFilter(const std::string& name,
                                                                           Blueprint* blueprint, unsigned int flags)
{
    auto it = m_MapControlFlowFilters.find(name);
    if (it == m_MapControlFlowFilters.end())
        throw ExceptionInvalidArgument("No creational method for creating a ControlFlowFilter registered by \"" +
                                       name + "\" exists.");
    std::shared_ptr<ControlFlowFilter> filter(it->second(*m_pCore, name));
    // Must come before SetBlueprint, which would otherwise be called through a null pointer.
    if (!filter)
        return filter;
    filter->SetBlueprint(blueprint);
    if (!(flags & CreateFlagSkipPorts))
        filter->CreatePorts();
    // Runs whatever the flags: 2 or 3 still initialises here, unlike in CreateFilter.
    filter->Initialize();
    return filter;
}

std::unique_ptr<Port> FilterRegistry::CreatePort(const std::string& className, const PortSettings& settings) const
{
    auto it = m_MapPorts.find(className);
    if (it == m_MapPorts.end())
        throw ExceptionInvalidArgument("No creational method for creating a port of type \"" + className +
                                       "\" exists.");
    // The creator must return a pointer made with new that nothing else owns, since the unique_ptr
    // deletes it.
    return std::unique_ptr<Port>(it->second(settings));
}
} // namespace DiveDedav
} // namespace Ulvo
