// The test plug-in's second filter and its control-flow filter.
#include "DiveDedav/ControlFlowFilter.h"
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

// A control-flow filter without ports, registered by name only.
class Loop : public ControlFlowFilter
{
public:
    Loop(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override {}
};

const ControlFlowFilterRegistrar s_LoopRegistrar("TestPlugin.Loop", MakeControlFlowFilterFactory<Loop>());
} // namespace TestPlugin
