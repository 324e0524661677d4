// Static registration of a library's filters and control-flow filters: their lists and registrars.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/FilterDesc.h"
#include "DiveDedav/PluginDescription.h"

#include <functional>
#include <string>
#include <vector>

// Symbols that stay inside each library that links them, so every plug-in keeps its own list.
#define ULVO_LIBRARY_LOCAL __attribute__((visibility("hidden")))

namespace Ulvo
{
namespace DiveDedav
{
class ControlFlowFilter;

// This library's records in the order the registrars ran (the link order of the
// filter sources). A function-local static, so a registrar of any source file may
// append to it during static initialisation, whatever the order of the files.
ULVO_LIBRARY_LOCAL std::vector<FilterDesc>& GetLibraryFilterDescs();

// A control-flow filter registered by name and factory, without a record.
struct ControlFlowFilterEntry
{
    using Factory = std::function<ControlFlowFilter*(Core&, const std::string&)>;
    std::string m_sName;
    Factory m_Factory;
};

// This library's control-flow filters, filled like the record list.
ULVO_LIBRARY_LOCAL std::vector<ControlFlowFilterEntry>& GetLibraryControlFlowFilters();

// Registers every record of the list, in list order, with the core's filter registry, then
// every control-flow filter of its list by name; a name already registered gets the new record
// or factory. The lists themselves stay as they are.
ULVO_LIBRARY_LOCAL void RegisterLibraryFilters(Core& core);

// One per filter source file, as a static object:
//     static const FilterRegistrar s_Registrar(FilterDesc("Group.Name", "src\\Name.cpp",
//         "One sentence.", "Group;Tag", MakeFilterFactory<Name>()));
class ULVO_LIBRARY_LOCAL FilterRegistrar
{
public:
    explicit FilterRegistrar(const FilterDesc& desc);
};

// One per control-flow filter source file, as a static object:
//     static const ControlFlowFilterRegistrar s_Registrar("Ctrl.Name", MakeControlFlowFilterFactory<Name>());
class ULVO_LIBRARY_LOCAL ControlFlowFilterRegistrar
{
public:
    ControlFlowFilterRegistrar(const std::string& name, ControlFlowFilterEntry::Factory factory);
};

// The factory of every filter: a new T made with the core and the registered name.
template <typename T>
FilterDesc::Factory MakeFilterFactory()
{
    return [](Core& core, const std::string& name) -> Filter* { return new T(core, name); };
}

template <typename T>
ControlFlowFilterEntry::Factory MakeControlFlowFilterFactory()
{
    return [](Core& core, const std::string& name) -> ControlFlowFilter* { return new T(core, name); };
}
} // namespace DiveDedav
} // namespace Ulvo

namespace Ulvo
{
namespace DiveDedav
{
// A shut-down callback that does nothing, for the entries whose record sets one.
inline void NoShutdownWork() {}

// The description record of a plug-in whose init callback registers this library's records and
// control-flow filters (RegisterLibraryFilters), then calls extraRegistration where one is given
// (filters registered by name, port types). No second callback; the last integer is 0.
ULVO_LIBRARY_LOCAL PluginDescription MakeFilterLibraryDescription(const std::string& name,
                                                                  const std::string& description, int version = 16,
                                                                  std::function<void()> shutdown = {},
                                                                  std::function<void(Core&)> extraRegistration = {});
} // namespace DiveDedav
} // namespace Ulvo

// The entry of a flow-graph plug-in: its description record (MakeFilterLibraryDescription, whose
// optional arguments follow the name and description: version, shut-down callback, extra
// registration) and the exported GetPluginDescription that hands it out. Written once, at
// namespace scope of the plug-in's entry source:
//     ULVO_FILTER_LIBRARY_ENTRY("Name", "Description")
//     ULVO_FILTER_LIBRARY_ENTRY("Name", "Description", 1, {}, RegisterPortTypes)
#define ULVO_FILTER_LIBRARY_ENTRY(name, description, ...)                                \
    namespace                                                                            \
    {                                                                                    \
    Ulvo::PluginDescription g_Description =                                              \
        Ulvo::DiveDedav::MakeFilterLibraryDescription(name, description, ##__VA_ARGS__); \
    }                                                                                    \
    ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription() { return &g_Description; }
