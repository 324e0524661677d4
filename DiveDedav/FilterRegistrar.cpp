// The library's filter record list and its registration with a core.
#include "DiveDedav/FilterRegistrar.h"

#include "DiveDedav/FilterRegistry.h"

namespace Ulvo
{
namespace DiveDedav
{
// Gathers a library's filters in two function-local lists and later copies them into a core's
// registry. Registrar objects append to the lists from their constructors; the init callback made
// by MakeFilterLibraryDescription then runs RegisterLibraryFilters on the core it is given.
// Registration only reads the lists, so the same callback can serve several cores.
std::vector<FilterDesc>& GetLibraryFilterDescs()
{
    static std::vector<FilterDesc> descs;
    return descs;
}

std::vector<ControlFlowFilterEntry>& GetLibraryControlFlowFilters()
{
    static std::vector<ControlFlowFilterEntry> entries;
    return entries;
}

void RegisterLibraryFilters(Core& core)
{
    FilterRegistry& registry = DependentSingleton<FilterRegistry>::GetInstance(core);
    for (const FilterDesc& desc : GetLibraryFilterDescs())
        registry.RegisterFilter(desc);
    for (const ControlFlowFilterEntry& entry : GetLibraryControlFlowFilters())
        registry.RegisterControlFlowFilter(entry.m_sName, entry.m_Factory);
}

PluginDescription MakeFilterLibraryDescription(const std::string& name, const std::string& description, int version,
                                               std::function<void()> shutdown,
                                               std::function<void(Core&)> extraRegistration)
{
    // The callback outlives this call, so it owns extraRegistration. That runs last, so an entry
    // it registers under a name from the lists replaces theirs; the test is needed because calling
    // an empty std::function throws.
    auto init = [extraRegistration = std::move(extraRegistration)](Core& core) {
        RegisterLibraryFilters(core);
        if (extraRegistration)
            extraRegistration(core);
    };
    return PluginDescription{name, version, description, std::move(init), {}, std::move(shutdown), 0};
}

FilterRegistrar::FilterRegistrar(const FilterDesc& desc)
{
    GetLibraryFilterDescs().push_back(desc);
}

ControlFlowFilterRegistrar::ControlFlowFilterRegistrar(const std::string& name, ControlFlowFilterEntry::Factory factory)
{
    GetLibraryControlFlowFilters().push_back({name, std::move(factory)});
}
} // namespace DiveDedav
} // namespace Ulvo
