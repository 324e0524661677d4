// The library's filter record list and its registration with a core.
#include "DiveDedav/FilterRegistrar.h"

#include "DiveDedav/FilterRegistry.h"

namespace Ulvo
{
namespace DiveDedav
{
std::vector<FilterDesc>& GetLibraryFilterDescs()
{
    static std::vector<FilterDesc> descs;
    return descs;
}

void RegisterLibraryFilters(Core& core)
{
    FilterRegistry& registry = DependentSingleton<FilterRegistry>::GetInstance(core);
    for (const FilterDesc& desc : GetLibraryFilterDescs())
        registry.RegisterFilter(desc);
}

FilterRegistrar::FilterRegistrar(const FilterDesc& desc)
{
    GetLibraryFilterDescs().push_back(desc);
}
} // namespace DiveDedav
} // namespace Ulvo
