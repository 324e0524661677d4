// Static registration of a library's filters: the record list and its registrar.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/FilterDesc.h"

#include <string>
#include <vector>

// Symbols that stay inside each library that links them, so every plug-in keeps its own list.
#define ULVO_LIBRARY_LOCAL __attribute__((visibility("hidden")))

namespace Ulvo
{
namespace DiveDedav
{
// This library's records in the order the registrars ran (the link order of the
// filter sources). A function-local static, so a registrar of any source file may
// append to it during static initialisation, whatever the order of the files.
ULVO_LIBRARY_LOCAL std::vector<FilterDesc>& GetLibraryFilterDescs();

// Registers every record of the list, in list order, with the core's filter registry;
// a name already registered gets the new record. The list itself stays as it is.
ULVO_LIBRARY_LOCAL void RegisterLibraryFilters(Core& core);

// One per filter source file, as a static object:
//     static const FilterRegistrar s_Registrar(FilterDesc("Group.Name", "src\\Name.cpp",
//         "One sentence.", "Group;Tag", MakeFilterFactory<Name>()));
class ULVO_LIBRARY_LOCAL FilterRegistrar
{
public:
    explicit FilterRegistrar(const FilterDesc& desc);
};

// The factory of every filter: a new T made with the core and the registered name.
template <typename T>
FilterDesc::Factory MakeFilterFactory()
{
    return [](Core& core, const std::string& name) -> Filter* { return new T(core, name); };
}
} // namespace DiveDedav
} // namespace Ulvo
