// The control-flow plug-in's entry: its description record, what it exports and what its init
// callback registers.
#include "support/PluginRegistryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace UlvoTest;

// The tests load the plug-in, call its init callback on a core and compare that core's registry
// with this table of registered name and class name. The fixture supplies the plug-in and two
// cores, of which Init touches just the one it is given. A filter added to the plug-in needs a row
// here.
const std::vector<ControlFlowRow> ControlFlowRows = {{"Ctrl.While", "CtrlFlowNode_While"},
                                                     {"Ctrl.TimingScope", "CtrlTimingScope"}};

class ControlFlowFilterRegistryTest : public PluginRegistryTest
{
protected:
    ControlFlowFilterRegistryTest() : PluginRegistryTest(L"ControlFlowFilter") {}
    void Init(Ulvo::Core& core) { m_Plugin.Description()->m_InitCallback(core); }
};
} // namespace

TEST_F(ControlFlowFilterRegistryTest, TheRecordNamesThePluginAndAddsNothingElse)
{
    ExpectDescriptionRecord(*m_Plugin.Description(), "ControlFlowFilter",
                            "Adds common ControlFlowFilter to the DiveDedav Filter registry");
    // The whole export list is compared, so a second exported symbol fails the test as surely as a
    // missing one.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              ExportedSymbols(StagedPluginPath(L"ControlFlowFilter")));
}

TEST_F(ControlFlowFilterRegistryTest, InitRegistersTheLoopAndTheTimedScopeByName)
{
    Init(m_Core);
    ExpectRegisteredControlFlowRows(RegistryOf(m_Core), ControlFlowRows, "ControlFlow");
    // Both entries belong to the control-flow list; the list of ordinary filters must stay empty.
    EXPECT_TRUE(RegistryOf(m_Core).GetFilterNames().empty());
    EXPECT_TRUE(RegistryOf(m_OtherCore).GetControlFlowFilterNames().empty()) << "one registry per core";

    // The display names, which the required-connection messages quote.
    EXPECT_EQ("While-Loop", RegistryOf(m_Core).CreateControlFlowFilter("Ctrl.While", nullptr, 0)->GetName());
    EXPECT_EQ("Timed Scope", RegistryOf(m_Core).CreateControlFlowFilter("Ctrl.TimingScope", nullptr, 0)->GetName());
}

TEST_F(ControlFlowFilterRegistryTest, ASecondInitLeavesTheSameTwoCreators)
{
    Init(m_Core);
    // Another plug-in took one of the names meanwhile; the second init takes it back.
    RegistryOf(m_Core).RegisterControlFlowFilter(
        "Ctrl.While", [](Ulvo::Core&, const std::string&) -> Ulvo::DiveDedav::ControlFlowFilter* { return nullptr; });
    // The creator registered in between returns null, so the loop can be created again after this
    // call just if init replaces an entry that already exists.
    Init(m_Core);
    ExpectRegisteredControlFlowRows(RegistryOf(m_Core), ControlFlowRows, "ControlFlow");
    EXPECT_TRUE(RegistryOf(m_Core).GetFilterNames().empty());
}
