// The tutorial plug-in's description record and the five records its init callback registers.
#include "support/PluginRegistryTestSupport.h"

#include "DiveDedav/FilterRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using UlvoTest::RecordRow;

// Compares what the plug-in registers with a fixed table of expected rows. The fixture loads the
// staged plug-in and calls the init callback from its description record, and the tests then read
// the filter registry of each core they passed in. A row added to or dropped from the plug-in has
// to be matched here and in the count of five below. The sixth entry, where present, is the
// filter's default name, such as the "MySuperFilter" a new OpenGL filter reports.
const std::vector<RecordRow> FilterRows = {
    {"Tutorial.DynamicPortChange", "FilterChangingPorts", "Tutorial;", "Tutorial on how to change ports dynamically",
     "src\\FilterChangingPorts.cpp"},
    {"Tutorial.Instrumentation", "FilterInstrumenterDemo", "Tutorial;",
     "Tutorial on instrumentation for Divededav Filter", "src\\FilterInstrumentation.cpp", "Double-Click Me"},
    {"Tutorial.FilterNoGraphics", "FilterNoGraphics", "Tutorial;", "Tutorial on general Divededav Filter",
     "src\\FilterNoGraphics.cpp"},
    {"Tutorial.FilterShader", "FilterShader", "Tutorial;", "Tutorial on how to integrate shaders",
     "src\\FilterShader.cpp"},
    {"Tutorial.FilterUsingOpenGL", "FilterUsingOpenGL", "Tutorial;", "Tutorial on Divededav Filter using OpenGL",
     "src\\FilterUsingOpenGL.cpp", "MySuperFilter"},
};

// The GL filters are made without a device, so their initialisation is skipped.
constexpr unsigned int WithoutInitialisation = Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize;

class TutorialFilterPackRegistryTest : public UlvoTest::PluginRegistryTest
{
protected:
    // The name selects the staged library to load; Init then registers into whichever core the
    // test hands over, so nothing is registered until a test calls it.
    TutorialFilterPackRegistryTest() : PluginRegistryTest(L"TutorialFilterPack") {}
    void Init(Ulvo::Core& core) { m_Plugin.Description()->m_InitCallback(core); }
};
} // namespace

TEST_F(TutorialFilterPackRegistryTest, TheDescriptionRecordNamesThePluginWithOnlyAnInitCallback)
{
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    EXPECT_EQ("MySamplePlugin", description.m_sName);
    EXPECT_EQ(16, description.m_iFirst);
    EXPECT_EQ("Descriptive Name", description.m_sDescription);
    EXPECT_TRUE(description.m_InitCallback);
    EXPECT_FALSE(description.m_SecondCallback);
    EXPECT_FALSE(description.m_ShutdownCallback);
    EXPECT_EQ(0, description.m_iSecond);
    // The record is the single way in: its getter is the one symbol the library may export.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(L"TutorialFilterPack")));
}

TEST_F(TutorialFilterPackRegistryTest, InitRegistersTheFiveRecordsInEveryCore)
{
    // Both cores are initialised before either is checked, so records that all went to one core
    // would show up as missing in the other.
    Init(m_Core);
    Init(m_OtherCore);
    for (Ulvo::Core* core : {&m_Core, &m_OtherCore})
    {
        Ulvo::DiveDedav::FilterRegistry& registry = RegistryOf(*core);
        UlvoTest::ExpectRegisteredRows(registry, FilterRows, "Tutorial", WithoutInitialisation);
        EXPECT_TRUE(registry.GetControlFlowFilterNames().empty());
        EXPECT_TRUE(registry.GetPortNames().empty()) << "the plug-in registers no port types";
    }
}

TEST_F(TutorialFilterPackRegistryTest, RegisteringTwiceLeavesFiveRecordsTheLaterReplacingTheEarlier)
{
    UlvoTest::ExpectSecondInitRestoresRows([&] { Init(m_Core); }, RegistryOf(m_Core), FilterRows);
    // Records are keyed by type name, so a second registration must overwrite; appending would
    // give 10.
    EXPECT_EQ(5u, RegistryOf(m_Core).GetFilterNames().size());
    UlvoTest::ExpectRegisteredRows(RegistryOf(m_Core), FilterRows, "Tutorial", WithoutInitialisation);
}
