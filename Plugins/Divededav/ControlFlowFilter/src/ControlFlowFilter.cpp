// The control-flow plug-in's entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace
{
Ulvo::PluginDescription g_Description{"ControlFlowFilter",
                                      16,
                                      "Adds common ControlFlowFilter to the DiveDedav Filter registry",
                                      [](Ulvo::Core& core) { Ulvo::DiveDedav::RegisterLibraryFilters(core); },
                                      {},
                                      [] {},
                                      0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
