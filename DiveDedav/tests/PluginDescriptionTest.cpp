// A real plug-in, loaded through the platform layer: its description and its registration callback.
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"
#include "Platform/Library.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Ulvo::DiveDedav;

namespace
{
// Loads the plug-in anew for each test, next to a core of its own, so registrations do not carry
// over from one test to the next. If loading or the symbol lookup fails, the handles stay null and
// the constructor reports nothing; each test therefore asserts on getDescription before calling
// it.
struct PluginFixture : ::testing::Test
{
    PluginFixture()
    {
        library = Ulvo::Platform::LoadLibraryFile(Ulvo::Platform::WideFromPath(ULVO_TEST_PLUGIN_PATH));
        if (library)
            getDescription = reinterpret_cast<Ulvo::GetPluginDescriptionFunction>(
                Ulvo::Platform::GetLibrarySymbol(library, "GetPluginDescription"));
    }
    // The registry holds the plug-in's factories: it goes before the plug-in is unloaded.
    ~PluginFixture() override
    {
        // Has to be done by hand because members are destroyed only after the destructor's body:
        // left to the core, the registry would outlive FreeLibraryFile and destroy factories whose
        // code is no longer loaded.
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
        if (library)
            Ulvo::Platform::FreeLibraryFile(library);
    }

    Ulvo::Core core;
    Ulvo::Platform::LibraryHandle library = nullptr;
    Ulvo::GetPluginDescriptionFunction getDescription = nullptr;
};
} // namespace

TEST_F(PluginFixture, HandsBackOneDescription)
{
    ASSERT_NE(nullptr, library) << Ulvo::Platform::GetLastLibraryError();
    ASSERT_NE(nullptr, getDescription);
    Ulvo::PluginDescription* description = getDescription();
    ASSERT_NE(nullptr, description);
    // Two calls give the same address, so the description belongs to the plug-in and the caller
    // must not delete it.
    EXPECT_EQ(description, getDescription());
    EXPECT_EQ("DiveDedavTestPlugin", description->m_sName);
    EXPECT_EQ("Two filters for the registration tests", description->m_sDescription);
    EXPECT_TRUE(description->m_InitCallback);
    EXPECT_FALSE(description->m_SecondCallback);
    EXPECT_TRUE(description->m_ShutdownCallback);
    // Only the entry point leaves the plug-in, not the flow-graph library linked into it.
    EXPECT_EQ(nullptr, Ulvo::Platform::GetLibrarySymbol(
                           library, "_ZN4Ulvo9DiveDedav14FilterRegistry14RegisterFilterERKNS0_10FilterDescE"));
}

TEST_F(PluginFixture, InitRegistersBothFiltersAndALaterDuplicateWins)
{
    ASSERT_NE(nullptr, getDescription) << Ulvo::Platform::GetLastLibraryError();
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
    // Takes one of the plug-in's names beforehand, with a null factory. After the init callback
    // the description, source file and tags come from the plug-in, and CreateFilter below gives a
    // filter, so the whole entry was replaced and not just its text.
    registry.RegisterFilter(FilterDesc("TestPlugin.Alpha", "", "Registered before the plug-in.", "", nullptr));

    getDescription()->m_InitCallback(core);

    std::vector<std::string> names = registry.GetFilterNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"TestPlugin.Alpha", "TestPlugin.Beta"}), names);
    const FilterDesc alpha = registry.GetFilterDesc("TestPlugin.Alpha");
    EXPECT_EQ("The first filter of the test plug-in.", alpha.m_sDescription);
    EXPECT_EQ("tests\\plugin\\TestPluginAlpha.cpp", alpha.m_sSourceFile);
    EXPECT_EQ("Test;Alpha", alpha.m_sTags);

    std::shared_ptr<Filter> filter = registry.CreateFilter("TestPlugin.Alpha", 0);
    ASSERT_TRUE(filter);
    EXPECT_EQ("TestPlugin.Alpha", filter->GetTypeName());
    ASSERT_EQ(1u, filter->GetPortHandles().size());
    EXPECT_EQ("In", filter->GetPortHandles()[0]->GetName());
    EXPECT_EQ("TestPlugin::ValuePort", filter->GetPortHandles()[0]->GetNameOfClass());
    // The filter's code lives in the plug-in, so no pointer to it may last until the fixture
    // unloads the library.
    filter.reset();

    // The same rule in the other direction: an entry registered after the plug-in's replaces it.
    registry.RegisterFilter(FilterDesc("TestPlugin.Beta", "", "Registered after the plug-in.", "", nullptr));
    EXPECT_EQ("Registered after the plug-in.", registry.GetFilterDesc("TestPlugin.Beta").m_sDescription);
}

// Control-flow filters are kept apart from the ordinary ones: the name is listed by
// GetControlFlowFilterNames, while GetFilterDesc throws for it. The second half runs the init
// callback twice on one core, with another factory registered in between.
TEST_F(PluginFixture, InitRegistersTheControlFlowFilterByNameOnlyAndASecondInitReplacesItsFactory)
{
    ASSERT_NE(nullptr, getDescription) << Ulvo::Platform::GetLastLibraryError();
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);

    getDescription()->m_InitCallback(core);
    EXPECT_EQ(std::vector<std::string>{"TestPlugin.Loop"}, registry.GetControlFlowFilterNames());
    EXPECT_THROW(registry.GetFilterDesc("TestPlugin.Loop"), std::runtime_error);
    std::shared_ptr<ControlFlowFilter> loop = registry.CreateControlFlowFilter("TestPlugin.Loop", nullptr, 0);
    ASSERT_TRUE(loop);
    EXPECT_EQ("TestPlugin.Loop", loop->GetTypeName());
    EXPECT_EQ("TestPlugin.Loop", loop->GetName());
    loop.reset();

    // A factory registered meanwhile under the name is replaced by the plug-in's again.
    registry.RegisterControlFlowFilter("TestPlugin.Loop",
                                       [](Ulvo::Core&, const std::string&) -> ControlFlowFilter* { return nullptr; });
    // The factory put in between returns null, so an empty result proves that it is the one in
    // use. The filter created after the second init can then only come from the plug-in's factory,
    // and the name is still listed once.
    EXPECT_FALSE(registry.CreateControlFlowFilter("TestPlugin.Loop", nullptr, 0));
    getDescription()->m_InitCallback(core);
    EXPECT_EQ(std::vector<std::string>{"TestPlugin.Loop"}, registry.GetControlFlowFilterNames());
    EXPECT_TRUE(registry.CreateControlFlowFilter("TestPlugin.Loop", nullptr, 0));
}
