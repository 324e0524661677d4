// The perspective study plug-in's entry: its description record, and the registration of its
// filters (each filter source appends its record) and of the two node port types.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

namespace
{
void RegisterInversePerspective(Ulvo::Core& core)
{
    Ulvo::DiveDedav::RegisterLibraryFilters(core);
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    Ulvo::DiveDedav::RegisterPortType<NodeListPort>(registry);
    Ulvo::DiveDedav::RegisterPortType<NodePort>(registry);
}

Ulvo::PluginDescription g_Description{
    "InversePerspective", 1, "Inverse perspective filters", RegisterInversePerspective, {}, {}, 0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
