// The sample filters' plug-in entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace
{
Ulvo::PluginDescription g_Description{"SampleFilters",
                                      16,
                                      "Filters that feed the sample graphs under Content/Samples/.",
                                      [](Ulvo::Core& core) { Ulvo::DiveDedav::RegisterLibraryFilters(core); },
                                      {},
                                      {},
                                      0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
