// The description record and registration callback shared by the layered-perspective libraries:
// each library compiles this file and gets the same record; the callback registers that library's
// own filter records and port types.
#include "Plugins/Divededav/common/OrvsPlugin.h"

#include "DiveDedav/PluginDescription.h"

namespace
{
// The library's records first to last, then its port types; a name registered before gets the
// new record or creator, so a second call leaves what one call leaves.
void RegisterOrvsFilters(Ulvo::Core& core)
{
    Ulvo::DiveDedav::RegisterLibraryFilters(core);
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    for (const Ulvo::DiveDedav::PortTypeRegistration& registration : Ulvo::DiveDedav::GetLibraryPortTypes())
        registration(registry);
}

Ulvo::PluginDescription g_Description{
    "OrvsPlugin", 16, "Orv's collection of amazing filters", RegisterOrvsFilters, {}, {}, 0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
