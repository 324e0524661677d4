// Finding the file a filter's registration record names: as it stands, or below a plug-in
// folder of the source tree.
#include "DiveDedav/FilterRegistry.h"
#include "Engine/tests/EngineTestSupport.h"
#include "GFXGraph/src/FilterSourceFile.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

namespace
{
using UlvoEditor::DiveDedavEditor::FindFilterSourceFile;
using UlvoEditor::DiveDedavEditor::ResolveFilterSourceFile;

TEST(FilterSourceFile, ResolvesAsItStandsOrBelowAPluginFolder)
{
    UlvoTest::TempDirectory tree;
    const UlvoTest::fs::path plugins = tree.Path() / "Plugins";
    UlvoTest::WriteTextFile(plugins / "Alpha/First/src/FilterFoo.cpp");
    UlvoTest::WriteTextFile(plugins / "Beta/Second/src/FilterFoo.cpp");
    UlvoTest::WriteTextFile(plugins / "Beta/Second/src/FilterBar.cpp");
    UlvoTest::WriteTextFile(plugins / "Alpha/First/Plain.cpp");
    UlvoTest::WriteTextFile(plugins / "Alpha/Shallow.cpp");
    UlvoTest::WriteTextFile(tree.Path() / "Absolute File.cpp");
    const std::string root = tree.Path().string();

    struct Case
    {
        std::string text;
        std::string expected; // empty: nothing is opened
    };
    const Case cases[] = {
        {"src\\FilterFoo.cpp", (plugins / "Alpha/First/src/FilterFoo.cpp").string()}, // the first folder in name order
        {"src/FilterBar.cpp", (plugins / "Beta/Second/src/FilterBar.cpp").string()},
        {"Plain.cpp", (plugins / "Alpha/First/Plain.cpp").string()},
        {root + "/Absolute File.cpp", root + "/Absolute File.cpp"},
        {"src\\Missing.cpp", ""},
        {"src", ""}, // a folder is no file
        {"Shallow.cpp", ""}, // only Plugins/*/*/ is searched
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ResolveFilterSourceFile(c.text, root)) << c.text;

    // Without a source tree only the text itself counts.
    EXPECT_EQ("", ResolveFilterSourceFile("src\\FilterFoo.cpp", ""));
    EXPECT_EQ("", ResolveFilterSourceFile("src\\FilterFoo.cpp", (tree.Path() / "missing").string()));
    EXPECT_EQ(root + "/Absolute File.cpp", ResolveFilterSourceFile(root + "\\Absolute File.cpp", ""));
}

// The registered record's text, found below the plug-in folders of the tree the editor was built from.
TEST(FilterSourceFile, FoundFromTheRegistrationRecord)
{
    Ulvo::Core core;
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    const auto factory = [](Ulvo::Core&, const std::string&) -> Ulvo::DiveDedav::Filter* { return nullptr; };
    using Ulvo::DiveDedav::FilterDesc;
    registry.RegisterFilter(FilterDesc("Test.Sourced", "src\\FilterCheckerboard.cpp", "", "", factory));
    registry.RegisterFilter(FilterDesc("Test.Missing", "src\\NoSuchFilter.cpp", "", "", factory));
    registry.RegisterFilter("Test.ByName", factory);

    EXPECT_EQ(std::string(ULVO_SOURCE_TREE) + "/Plugins/Divededav/SampleFilters/src/FilterCheckerboard.cpp",
              FindFilterSourceFile(core, "Test.Sourced"));
    EXPECT_EQ("", FindFilterSourceFile(core, "Test.Missing"));
    EXPECT_EQ("", FindFilterSourceFile(core, "Test.ByName"));
    EXPECT_EQ("Failed to find Filter",
              UlvoTest::ErrorText<std::runtime_error>([&] { FindFilterSourceFile(core, "Test.Unregistered"); }));
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}
} // namespace
