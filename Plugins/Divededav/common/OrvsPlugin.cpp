// The description record and registration callback shared by the layered-perspective libraries:
// each library compiles this file and gets the same record; the callback registers that library's
// own filter records and port types.
#include "Plugins/Divededav/common/OrvsPlugin.h"

#include "DiveDedav/FilterRegistrar.h"

namespace
{
// After the library's records, its port types; a name registered before gets the new record or
// creator, so a second call leaves what one call leaves.
void RegisterLibraryPortTypes(Ulvo::Core& core)
{
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    for (const Ulvo::DiveDedav::PortTypeRegistration& registration : Ulvo::DiveDedav::GetLibraryPortTypes())
        registration(registry);
}
} // namespace

ULVO_FILTER_LIBRARY_ENTRY("OrvsPlugin", "Orv's collection of amazing filters", 16, {}, RegisterLibraryPortTypes)
