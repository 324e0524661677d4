// The stochastic rasterizer plug-in without a GL context: what it exports, its description record,
// the record it registers, and the filter's ports.
#include "support/PluginRegistryTestSupport.h"

#include "DiveDedav/DefaultPorts.h"

#include <gtest/gtest.h>

namespace
{
using namespace UlvoTest;

const char* const FilterType = "Ombrix.StochasticShadingFilter";

// Every test starts with the plug-in's init callback already run once on m_Core, while m_OtherCore
// is left for a test to initialise itself.
class StochasticShadingRegistryTest : public PluginRegistryTest
{
protected:
    StochasticShadingRegistryTest() : PluginRegistryTest(L"StochasticShading") {}

    void SetUp() override
    {
        // The default ports go into m_Core before the plug-in's callback runs on it; m_OtherCore
        // gets neither step here.
        RegisterDefaultPorts(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
    }

    // Made as the registry makes it, without initialising (there is no device).
    std::shared_ptr<Filter> Create()
    {
        // Looks the filter up by its type name, so it relies on SetUp having run the init callback
        // on m_Core first.
        return RegistryOf(m_Core).CreateFilter(FilterType, FilterRegistry::CreateFlagSkipInitialize);
    }
};

TEST_F(StochasticShadingRegistryTest, ThePluginExportsOnlyItsEntry)
{
    // Comparing whole vectors makes an extra export fail just as a missing one does.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"}, ExportedSymbols(StagedPluginPath(L"StochasticShading")));
}

TEST_F(StochasticShadingRegistryTest, TheDescriptionRecordIsExactWithEmptySecondAndShutDownCallbacks)
{
    // Held by reference, not copied, because the last check compares this record's address.
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    EXPECT_EQ("OmbrixsStochasticPlugin", description.m_sName);
    EXPECT_EQ(16, description.m_iFirst);
    EXPECT_EQ("My own set of plugins", description.m_sDescription);
    EXPECT_TRUE(description.m_InitCallback);
    EXPECT_FALSE(description.m_SecondCallback);
    EXPECT_FALSE(description.m_ShutdownCallback);
    EXPECT_EQ(0, description.m_iSecond);
    // Compares addresses, so a second call returning an equal record stored elsewhere would fail.
    EXPECT_EQ(&description, m_Plugin.Description()) << "the same record every time";
}

TEST_F(StochasticShadingRegistryTest, InitRegistersTheFilterRecordInEachCoresRegistry)
{
    const std::vector<RecordRow> rows = {
        {FilterType, "StochasticShadingFilter", "Ombrix;Stochastic;", "Stochastic Rasterizer", "StochasticShadingFilter"}};
    // SetUp has initialised m_Core only, so the second core needs its own call before its registry
    // is checked.
    m_Plugin.Description()->m_InitCallback(m_OtherCore);
    ExpectRegisteredRows(RegistryOf(m_Core), rows, "Ombrix", FilterRegistry::CreateFlagSkipInitialize);
    ExpectRegisteredRows(RegistryOf(m_OtherCore), rows, "Ombrix", FilterRegistry::CreateFlagSkipInitialize);
    EXPECT_TRUE(RegistryOf(m_Core).GetControlFlowFilterNames().empty());
    // Passed as a lambda so that the helper runs the callback itself; for m_Core this repeats the
    // call made in SetUp.
    ExpectSecondInitRestoresRows([&] { m_Plugin.Description()->m_InitCallback(m_Core); }, RegistryOf(m_Core), rows);
}

TEST_F(StochasticShadingRegistryTest, TheFilterHasItsEightPortsInOrderNoneOptional)
{
    // The rows stand in the expected port order, and only the last one has its flag set.
    const std::vector<UlvoTest::PortRow> expected = {
        {"View-Matrix", "Ulvo::Matrix44fPort", false},
        {"Projection-Matrix", "Ulvo::Matrix44fPort", false},
        {"IndexBuffer", "Ulvo::OpenGL::BufferPort", false},
        {"Positions", "Ulvo::OpenGL::BufferPort", false},
        {"Color", "Ulvo::OpenGL::TexturePort2D", false},
        {"Depth", "Ulvo::OpenGL::TexturePort2D", false},
        {"Color Target", "Ulvo::OpenGL::TexturePort2D", false},
        {"Color Out", "Ulvo::OpenGL::TexturePort2D", true},
    };
    // The temporary shared pointer lives until the full expression ends, so the filter outlasts
    // the check.
    UlvoTest::ExpectRequiredPorts(*Create(), expected);
}

} // namespace
