// The GL filter plug-in's entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace DivededavGLFilterPack
{
// Every filter source file adds its record to the library's list while the library loads, and
// every control-flow filter source its name and factory; this hands both lists to the core's
// registry: the records first, then the control-flow filters by name. It does no GL work.
void RegisterFilters(Ulvo::Core& core)
{
    Ulvo::DiveDedav::RegisterLibraryFilters(core);
}

namespace
{
Ulvo::PluginDescription g_Description{"DivededavGLFilterPack",
                                      16,
                                      "Divededav filter regarding OpenGL",
                                      RegisterFilters,
                                      {},
                                      [] {},
                                      0};
} // namespace
} // namespace DivededavGLFilterPack

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &DivededavGLFilterPack::g_Description;
}
