// The convolution ambient occlusion plug-in's entry: its description record, whose init callback
// registers the plug-in's filter with the core's filter registry.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace
{
Ulvo::PluginDescription g_Description{"OmbrixsCSSAOPlugin",
                                      16,
                                      "My own set of plugins",
                                      [](Ulvo::Core& core) { Ulvo::DiveDedav::RegisterLibraryFilters(core); },
                                      {},
                                      {},
                                      0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
