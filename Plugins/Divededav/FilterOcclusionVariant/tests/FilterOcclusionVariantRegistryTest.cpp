// The staged convolution occlusion plug-in: its description record, the record it registers, and
// the filter's ports.
#include "support/PluginRegistryTestSupport.h"

#include "DiveDedav/DefaultPorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;

// The one row the registry should hold for this plug-in. Both tests of the registration compare
// against it, for two cores and again after a repeated init.
const std::vector<UlvoTest::RecordRow> FilterRows = {
    {"Ombrix.CSSAOFilter", "CSSAOFilter", "Ombrix;CSSAO;", "WIP Convolution SSAO", "CSSAOFilter"},
};

class FilterOcclusionVariantRegistryTest : public UlvoTest::PluginRegistryTest
{
protected:
    FilterOcclusionVariantRegistryTest() : PluginRegistryTest(L"FilterOcclusionVariant") {}
};

TEST_F(FilterOcclusionVariantRegistryTest, TheRecordHasAnInitCallbackAndNoOtherCallbacks)
{
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    UlvoTest::ExpectRecordFields(description, {"OmbrixsCSSAOPlugin", 16, "My own set of plugins", false});
    // Compares addresses, not contents: a record built afresh on each call would fail here even
    // with equal fields.
    EXPECT_EQ(&description, m_Plugin.Description()) << "the same record every time";
    // The whole list is compared, so one more exported symbol fails the test just as a missing one
    // does.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(L"FilterOcclusionVariant")));
}

TEST_F(FilterOcclusionVariantRegistryTest, TheInitCallbackRegistersTheFilterWithItsRecordInEachCore)
{
    // Two cores are initialised in turn, so a registration that reached just the first core would
    // fail on the second.
    m_Plugin.Description()->m_InitCallback(m_Core);
    m_Plugin.Description()->m_InitCallback(m_OtherCore);
    UlvoTest::ExpectRegisteredRows(RegistryOf(m_Core), FilterRows, "Ombrix", FilterRegistry::CreateFlagSkipInitialize);
    UlvoTest::ExpectRegisteredRows(RegistryOf(m_OtherCore), FilterRows, "Ombrix",
                                   FilterRegistry::CreateFlagSkipInitialize);
    EXPECT_TRUE(RegistryOf(m_Core).GetControlFlowFilterNames().empty());
    // The core has already been initialised above, so the callback handed over here makes a
    // repeated registration.
    UlvoTest::ExpectSecondInitRestoresRows([&] { m_Plugin.Description()->m_InitCallback(m_Core); },
                                           RegistryOf(m_Core), FilterRows);
}

TEST_F(FilterOcclusionVariantRegistryTest, PortsInTheirOrderOnlyTheWorldMatrixOptional)
{
    // This is the one test here that creates the filter, and it registers the default ports before
    // doing so.
    RegisterDefaultPorts(m_Core);
    m_Plugin.Description()->m_InitCallback(m_Core);
    const std::shared_ptr<Filter> filter =
        RegistryOf(m_Core).CreateFilter("Ombrix.CSSAOFilter", FilterRegistry::CreateFlagSkipInitialize);
    // Stops the test on a null filter, since the next statement dereferences it.
    ASSERT_TRUE(filter);
    // The order of the rows is part of the check. The fourth value, given for "World Matrix"
    // alone, marks the optional port.
    UlvoTest::ExpectPorts(*filter, {{"Depth Buffer", "Ulvo::OpenGL::TexturePort2D", false},
                                    {"Position Buffer", "Ulvo::OpenGL::TexturePort2D", false},
                                    {"Normal Buffer", "Ulvo::OpenGL::TexturePort2D", false},
                                    {"SSAO Target", "Ulvo::OpenGL::TexturePort2D", false},
                                    {"SSAO", "Ulvo::OpenGL::TexturePort2D", true},
                                    {"World Matrix", "Ulvo::Matrix44fPort", false, true},
                                    {"View Matrix", "Ulvo::Matrix44fPort", false},
                                    {"Projection Matrix", "Ulvo::Matrix44fPort", false}});
}
} // namespace
