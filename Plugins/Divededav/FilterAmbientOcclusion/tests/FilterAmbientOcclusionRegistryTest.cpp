// The staged temporal occlusion plug-in: its description record, the record it registers, and the
// filter's ports.
#include "support/PluginRegistryTestSupport.h"

#include "DiveDedav/DefaultPorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;

// Checks the plug-in at three levels: the fields of its description record, the rows its init
// callback puts into a core's registry, and the ports of a filter created from that registry. The
// fixture supplies the plug-in and two cores. Nothing is registered until a test runs the init
// callback itself, so each test that needs the filter does that first.
const std::vector<UlvoTest::RecordRow> FilterRows = {
    {"Ombrix.SSAO", "FilterAmbientOcclusion", "Ombrix;SSAO;", "ScreenSpace Ambient Occlusion",
     "FilterAmbientOcclusionPlugin"},
};

class FilterAmbientOcclusionRegistryTest : public UlvoTest::PluginRegistryTest
{
protected:
    FilterAmbientOcclusionRegistryTest() : PluginRegistryTest(L"FilterAmbientOcclusion") {}

    // Fills m_Core's registry before asking it for the filter: default ports first, then the
    // plug-in's own record. The name passed to CreateFilter must match the first column of
    // FilterRows.
    std::shared_ptr<Filter> Create()
    {
        RegisterDefaultPorts(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        return RegistryOf(m_Core).CreateFilter("Ombrix.SSAO", FilterRegistry::CreateFlagSkipInitialize);
    }
};

TEST_F(FilterAmbientOcclusionRegistryTest, TheRecordHasAnInitCallbackAndNoOtherCallbacks)
{
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    EXPECT_EQ("OmbrixsSSAOPlugin", description.m_sName);
    EXPECT_EQ(16, description.m_iFirst);
    EXPECT_EQ("My own set of plugins", description.m_sDescription);
    EXPECT_TRUE(description.m_InitCallback);
    // These two callbacks are empty, so code that uses the record has to test them before calling.
    EXPECT_FALSE(description.m_SecondCallback);
    EXPECT_FALSE(description.m_ShutdownCallback);
    EXPECT_EQ(0, description.m_iSecond);
    // Comparing the whole list means one additional exported symbol fails the test.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(L"FilterAmbientOcclusion")));
}

TEST_F(FilterAmbientOcclusionRegistryTest, TheInitCallbackRegistersTheFilterWithItsRecord)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    UlvoTest::ExpectRegisteredRows(RegistryOf(m_Core), FilterRows, "Ombrix", FilterRegistry::CreateFlagSkipInitialize);
    // Callback and registry both belong to m_OtherCore, so the registration just made in m_Core
    // plays no part here.
    UlvoTest::ExpectSecondInitRestoresRows([&] { m_Plugin.Description()->m_InitCallback(m_OtherCore); },
                                           RegistryOf(m_OtherCore), FilterRows);
}

TEST_F(FilterAmbientOcclusionRegistryTest, PortsInTheirOrderAllRequired)
{
    const std::shared_ptr<Filter> filter = Create();
    // Stops the test on a null filter, which the next statement would dereference.
    ASSERT_TRUE(filter);
    UlvoTest::ExpectRequiredPorts(*filter, {{"View-Matrix", "Ulvo::Matrix44fPort", false},
                                            {"Projection-Matrix", "Ulvo::Matrix44fPort", false},
                                            {"Color", "Ulvo::OpenGL::TexturePort2D", false},
                                            {"Depth", "Ulvo::OpenGL::TexturePort2D", false},
                                            {"Normal", "Ulvo::OpenGL::TexturePort2D", false},
                                            {"Color Out", "Ulvo::OpenGL::TexturePort2D", true}});
}
} // namespace
