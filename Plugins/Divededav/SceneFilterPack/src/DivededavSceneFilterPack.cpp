// The scene filter plug-in's entry: its description record, whose init callback registers the
// records that the filter source files put on the library's list while the library loads.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"

namespace DivededavSceneFilterPack
{
namespace
{
Ulvo::PluginDescription g_Description{"General GFX Divededav Filter",
                                      16,
                                      "General GFX Divededav Filter",
                                      Ulvo::DiveDedav::RegisterLibraryFilters,
                                      {},
                                      [] {},
                                      0};
} // namespace
} // namespace DivededavSceneFilterPack

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &DivededavSceneFilterPack::g_Description;
}
