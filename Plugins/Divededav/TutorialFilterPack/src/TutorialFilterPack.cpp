// The tutorial plug-in's entry: its description record, whose init callback registers the
// records its filter sources put on the library's list.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace
{
Ulvo::PluginDescription g_Description{"MySamplePlugin",
                                      16,
                                      "Descriptive Name",
                                      [](Ulvo::Core& core) { Ulvo::DiveDedav::RegisterLibraryFilters(core); },
                                      {},
                                      {},
                                      0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
