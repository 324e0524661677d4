// The test plug-in's description record and its first filter.
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"
#include "DiveDedav/SimplePortT.h"

namespace TestPlugin
{
// Offers the filter Alpha, with one receiving port for Value, to a host that loads this plug-in.
// The static registrar describes the filter and its factory during the library's static
// initialization. The host then gets the record from GetPluginDescription(), whose Init entry
// hands the core to RegisterLibraryFilters().
struct Value
{
    int m_iValue = 0;
};
} // namespace TestPlugin

template <>
struct Ulvo::DiveDedav::PortTypeNames<TestPlugin::Value>
{
    static constexpr const char* ClassName = "TestPlugin::ValuePort";
    static constexpr const char* TransportedType = "TestPlugin::Value";
    static constexpr const char* StoredType = "TestPlugin::Value";
};

namespace TestPlugin
{
using namespace Ulvo::DiveDedav;

// Declares one receiving port.
class Alpha : public Filter
{
public:
    Alpha(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, std::unique_ptr<Port>(new SimplePortT<Value>(PortSettings(PortType::Receiving, "In"))));
    }

private:
    PortHandle<SimplePortT<Value>> m_hIn;
};

const FilterRegistrar s_Registrar(FilterDesc("TestPlugin.Alpha", "tests\\plugin\\TestPluginAlpha.cpp",
                                             "The first filter of the test plug-in.", "Test;Alpha",
                                             MakeFilterFactory<Alpha>()));

void Init(Ulvo::Core& core)
{
    RegisterLibraryFilters(core);
}

void Shutdown() {}
} // namespace TestPlugin

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    // Static, so that the returned pointer stays valid after the call and a repeated call gives
    // the same record.
    static Ulvo::PluginDescription description{
        "DiveDedavTestPlugin", 16, "Two filters for the registration tests", &TestPlugin::Init, nullptr,
        &TestPlugin::Shutdown, 0};
    // The host gets a pointer to the plug-in's own record and must not delete it.
    return &description;
}
