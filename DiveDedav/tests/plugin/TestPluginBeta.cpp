// The test plug-in's second filter.
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"

namespace TestPlugin
{
using namespace Ulvo::DiveDedav;

// Declares no ports.
class Beta : public Filter
{
public:
    Beta(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override {}
};

const FilterRegistrar s_Registrar(FilterDesc("TestPlugin.Beta", "tests\\plugin\\TestPluginBeta.cpp",
                                             "The second filter of the test plug-in.", "Test;Beta",
                                             MakeFilterFactory<Beta>()));
} // namespace TestPlugin
