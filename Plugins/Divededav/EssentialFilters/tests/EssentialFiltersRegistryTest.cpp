// The plug-in's record and exports, and the eighteen names it registers by name and factory.
#include "support/EssentialFiltersTestSupport.h"
#include "support/PluginRegistryTestSupport.h"

#include "Singleton/DependentSingleton.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;

// Each name and the class its factory makes, in registration order.
const std::vector<std::pair<std::string, std::string>> kRows = {
    {"Float.Log", "EssentialFilters::FilterLogValueT<float>"},
    {"std::string.Log", "EssentialFilters::FilterLogValueT<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > >"},
    {"std::wstring.Log", "EssentialFilters::FilterLogValueT<std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> > >"},
    {"Int.Log", "EssentialFilters::FilterLogValueT<int>"},
    {"UInt.Log", "EssentialFilters::FilterLogValueT<unsigned int>"},
    {"Double.Log", "EssentialFilters::FilterLogValueT<double>"},
    {"String.Log", "EssentialFilters::FilterLogValueT<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > >"},
    {"String.Const", "EssentialFilters::FilterConstValueT<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > >"},
    {"WString.Const", "EssentialFilters::FilterConstValueT<std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> > >"},
    {"UlvoString.Const", "EssentialFilters::FilterConstValueT<std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> > >"},
    {"Float.ToString", "EssentialFilters::FilterToStringT<float>"},
    {"Double.ToString", "EssentialFilters::FilterToStringT<double>"},
    {"Int.ToString", "EssentialFilters::FilterToStringT<int>"},
    {"Time.CurrentSystemTime", "EssentialFilters::FilterSystemTime"},
    {"Time.DeltaTime", "EssentialFilters::FilterDeltaTime"},
    {"File.Name", "EssentialFilters::FilterFilename"},
    {"VecOfVec3f.MakeFromVecOfFloat", "EssentialFilters::FilterMakeVecOfVecT<Ulvo::VectorT<float, 3> >"},
    {"VecOfVec4f.MakeFromVecOfFloat", "EssentialFilters::FilterMakeVecOfVecT<Ulvo::VectorT<float, 4> >"},
};

// Checks what the plug-in declares about itself and what its init callback puts into a core's
// filter registry. The fixture names the plug-in to its base class, and Init runs the callback on
// m_Core; tests that look at the registry call it first. The table kRows then drives the
// comparison of names, classes and display names. A second, parameterized suite works on a graph
// instead and shows that two names sharing one class stay apart through saving and loading.
class EssentialFiltersRegistryTest : public UlvoTest::PluginRegistryTest
{
protected:
    EssentialFiltersRegistryTest() : PluginRegistryTest(L"EssentialFilters") {}
    // Kept out of the constructor, so the description can be examined without anything having been
    // registered.
    void Init() { m_Plugin.Description()->m_InitCallback(m_Core); }
};

TEST_F(EssentialFiltersRegistryTest, RecordAndExportsAreThePlugInsOwn)
{
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    EXPECT_EQ("EssentialFilters", description.m_sName);
    EXPECT_EQ(16, description.m_iFirst);
    EXPECT_EQ("Adds several general purpose filter to the Divededav Filter registry based on Ulvo Core",
              description.m_sDescription);
    EXPECT_TRUE(description.m_InitCallback);
    EXPECT_FALSE(description.m_SecondCallback);
    EXPECT_FALSE(description.m_ShutdownCallback);
    EXPECT_EQ(0, description.m_iSecond);
    // The whole list is compared, so an additional exported symbol fails the test just as a
    // missing one does.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(L"EssentialFilters")));
}

// Registration is checked in two passes: first the set of names as a whole, then each row's record
// and the filter its factory makes.
TEST_F(EssentialFiltersRegistryTest, EighteenNamesWithEmptyRecordsEachMakingItsClass)
{
    Init();
    FilterRegistry& registry = RegistryOf(m_Core);
    std::vector<std::string> names;
    for (const auto& row : kRows)
        names.push_back(row.first);
    // Exactly these by name; a filter added with a record of its own is a further one.
    std::vector<std::string> byName;
    for (const FilterDesc& desc : registry.GetFilterDescs())
        if (desc.m_sSourceFile.empty())
            byName.push_back(desc.m_sName);
    // Sorting both sides takes registration order out of the comparison; a name that is missing,
    // extra or listed twice still fails.
    EXPECT_EQ(UlvoTest::Sorted(names), UlvoTest::Sorted(byName));
    for (const std::string& name : UlvoTest::FurtherFilterNames(registry, names))
        UlvoTest::ExpectFurtherFilter(registry, name, {""}, 0);
    // Init ran on m_Core alone, so a name turning up here would mean that the cores share a
    // registry.
    EXPECT_TRUE(RegistryOf(m_OtherCore).GetFilterNames().empty()) << "one registry per core";

    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.first);
        const FilterDesc desc = registry.GetFilterDesc(row.first);
        EXPECT_EQ(row.first, desc.m_sName);
        EXPECT_EQ("", desc.m_sDescription);
        EXPECT_EQ("", desc.m_sSourceFile);
        EXPECT_EQ("", desc.m_sTags);
        std::shared_ptr<Filter> filter = registry.CreateFilter(row.first, 0);
        // Fatal on purpose: the lines below dereference the filter.
        ASSERT_TRUE(filter);
        // The class names in kRows are spelled as libstdc++ spells them
        // (std::__cxx11::basic_string), so this comparison depends on that library.
        EXPECT_EQ(row.second, UlvoTest::ClassOf(*filter));
        EXPECT_EQ(row.first, filter->GetTypeName());
        // With start position 0, rfind can match at the front alone, which makes this a prefix
        // test: "Time.DeltaTime" gives 0, "Float.Log" gives npos. Both time filters carry the same
        // fixed display name, while the others are named after their type.
        const bool timeFilter = row.first.rfind("Time.", 0) == 0;
        EXPECT_EQ(timeFilter ? "GetCurrentSystemTime" : row.first, filter->GetName());
    }
}

TEST_F(EssentialFiltersRegistryTest, ASecondInitLeavesTheSameNames)
{
    Init();
    FilterRegistry& registry = RegistryOf(m_Core);
    const std::vector<std::string> names = UlvoTest::Sorted(registry.GetFilterNames());
    // Swaps in an empty creator under a known name. The last check then passes only if the second
    // Init registers the name anew instead of skipping it as already present.
    registry.RegisterFilter("Float.Log", nullptr);
    Init();
    EXPECT_EQ(names, UlvoTest::Sorted(registry.GetFilterNames()));
    EXPECT_TRUE(registry.GetFilterDesc("Float.Log").m_Factory) << "the replaced creator is back";
}

// Two names of one class: each filter saves the name it was made under and loads back under it.
class SharedClassNamesTest : public EssentialFiltersTest::EssentialFiltersGraphTest,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
};

// Saving by class would merge the two names, since "String.Log" and "std::string.Log" both make
// FilterLogValueT<std::string>. The test first confirms the shared class, then looks each filter
// up by its own type name after loading.
TEST_P(SharedClassNamesTest, SameClassDifferentSavedTypeNames)
{
    const std::string first = GetParam().first;
    const std::string second = GetParam().second;
    auto a = Add(first);
    auto b = Add(second);
    EXPECT_EQ(UlvoTest::ClassOf(*a), UlvoTest::ClassOf(*b));

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(first, FilterOfType(first)->GetTypeName());
    EXPECT_EQ(second, FilterOfType(second)->GetTypeName());
    EXPECT_EQ(UlvoTest::ClassOf(*FilterOfType(first)), UlvoTest::ClassOf(*FilterOfType(second)));
}

INSTANTIATE_TEST_SUITE_P(Names, SharedClassNamesTest,
                         ::testing::Values(std::make_pair("String.Log", "std::string.Log"),
                                           std::make_pair("UlvoString.Const", "WString.Const")));
} // namespace
