// The per-core registry of filters, control-flow filters and port types, created by name.
#pragma once

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterDesc.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/PortSettings.h"
#include "Singleton/DependentSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;

// Compiled into every library that touches it; whichever asks first for a core creates
// it. The factories and creators it keeps are code of the libraries that registered
// them, so it is released before those are unloaded.
class FilterRegistry : public DependentSingleton<FilterRegistry>
{
public:
    using ControlFlowFilterFactory = std::function<ControlFlowFilter*(Core&, const std::string&)>;
    using PortCreator = std::function<Port*(const PortSettings&)>;

    static const std::string ms_sSingletonName;

    // Creation flags.
    static constexpr unsigned int CreateFlagSkipPorts = 1;
    static constexpr unsigned int CreateFlagSkipInitialize = 2;

    explicit FilterRegistry(Core& core);
    ~FilterRegistry() override;

    // Each replaces an entry of the same name without notice.
    void RegisterFilter(const FilterDesc& desc);
    // A record with an empty description, source file and tag list.
    void RegisterFilter(const std::string& name, FilterDesc::Factory factory);
    void RegisterControlFlowFilter(const std::string& name, ControlFlowFilterFactory factory);
    void RegisterPort(const std::string& className, PortCreator creator);

    // In the maps' own (undefined) order.
    std::vector<std::string> GetFilterNames() const;
    std::vector<std::string> GetControlFlowFilterNames() const;
    // The class names of the registered port types.
    std::vector<std::string> GetPortNames() const;
    std::vector<FilterDesc> GetFilterDescs() const;
    // std::runtime_error "Failed to find Filter" for a name without record.
    FilterDesc GetFilterDesc(const std::string& name) const;

    // CreatePorts, then Initialize, each unless its flag is given. Unknown names and
    // factories that return nothing throw std::runtime_error.
    std::shared_ptr<Filter> CreateFilter(const std::string& name, unsigned int flags);
    // Binds the new filter to the blueprint before it declares its ports and scopes, then
    // CreatePorts (unless CreateFlagSkipPorts) and Initialize. Empty when the factory
    // produced nothing: callers check. Unknown names throw Ulvo::ExceptionInvalidArgument.
    std::shared_ptr<ControlFlowFilter> CreateControlFlowFilter(const std::string& name, Blueprint* blueprint,
                                                               unsigned int flags);
    // Empty when the creator produced nothing. Unknown names throw Ulvo::ExceptionInvalidArgument.
    std::unique_ptr<Port> CreatePort(const std::string& className, const PortSettings& settings) const;

private:
    std::unordered_map<std::string, FilterDesc> m_MapFilters;
    std::unordered_map<std::string, ControlFlowFilterFactory> m_MapControlFlowFilters;
    std::unordered_map<std::string, PortCreator> m_MapPorts;
};

// Registers the port class P, made from the settings, under the class name its ports answer.
template <typename P>
void RegisterPortType(FilterRegistry& registry)
{
    registry.RegisterPort(P(PortSettings(PortType::Source, std::string())).GetNameOfClass(),
                          [](const PortSettings& settings) -> Port* { return new P(settings); });
}
} // namespace DiveDedav
} // namespace Ulvo
