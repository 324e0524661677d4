// Finding the file a filter's registration record names: as it stands, or below a plug-in
// folder of the source tree.
#include "Engine/tests/EngineTestSupport.h"
#include "GFXGraph/src/FilterSourceFile.h"

#include <gtest/gtest.h>

namespace
{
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
        {"src", ""},        // a folder is no file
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
} // namespace
