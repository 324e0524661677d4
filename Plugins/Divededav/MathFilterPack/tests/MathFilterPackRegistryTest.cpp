// The staged math plug-in: its entry, its description record, and every name it registers with
// the class and ports behind it (the family tables of support/MathFilterTables.h). The same tests
// run on the copy that the guide's examples check builds with the guide's "Float.Twice" beside the
// shipped sources, as "Writing a filter" places it: the shipped names stay exact, and a filter added
// that way passes with a record, ports and a save and load of its own.
#include "support/MathFilterTables.h"

#include "support/ErrorText.h"
#include "support/PluginRegistryTestSupport.h"

#include "Engine/PluginManager.h"

namespace
{
using namespace MathFilterPackTest;
using UlvoTest::ClassOf;
using UlvoTest::ErrorText;
using UlvoTest::ExportedSymbols;
using UlvoTest::FurtherFilterNames;
using UlvoTest::Sorted;

// Where the plug-in under test comes from, and the filters added to it that it must hold.
struct MathPluginCopy
{
    std::wstring directory;
    std::vector<std::string> addedFilters;
};
void PrintTo(const MathPluginCopy& copy, std::ostream* os)
{
    *os << Ulvo::Platform::EncodeUtf8(copy.directory);
}

class MathFilterPackRegistryTest : public UlvoTest::PluginRegistryTest,
                                   public ::testing::WithParamInterface<MathPluginCopy>
{
protected:
    MathFilterPackRegistryTest() : PluginRegistryTest(L"MathFilterPack", GetParam().directory) {}

    static std::vector<std::string> TableNames()
    {
        std::vector<std::string> names;
        for (const FilterRow& row : AllFilterRows())
            names.push_back(row.m_sName);
        return Sorted(names);
    }

    // Every name of the tables is registered.
    static void ExpectTableNamesIn(const FilterRegistry& registry)
    {
        const std::vector<std::string> names = Sorted(registry.GetFilterNames());
        for (const std::string& name : TableNames())
            EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name << " is not registered";
    }
};

INSTANTIATE_TEST_SUITE_P(Shipped, MathFilterPackRegistryTest,
                         ::testing::Values(MathPluginCopy{UlvoTest::StagedPluginDirectory(), {}}));
INSTANTIATE_TEST_SUITE_P(GuidePlaced, MathFilterPackRegistryTest,
                         ::testing::Values(MathPluginCopy{Ulvo::GetExecutableDirectory() + L"GuidePlaced/",
                                                          {"Float.Twice"}}));

TEST_P(MathFilterPackRegistryTest, ThePluginExportsOnlyItsEntry)
{
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              ExportedSymbols(GetParam().directory + L"MathFilterPack.so"));
}

TEST_P(MathFilterPackRegistryTest, TheDescriptionRecordIsExact)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    ASSERT_NE(nullptr, description);
    EXPECT_EQ(description, m_Plugin.Description());
    EXPECT_EQ("MathFilterPack", description->m_sName);
    EXPECT_EQ(16, description->m_iFirst);
    EXPECT_EQ("Divededav MathFilterPack", description->m_sDescription);
    EXPECT_TRUE(description->m_InitCallback);
    EXPECT_FALSE(description->m_SecondCallback);
    ASSERT_TRUE(description->m_ShutdownCallback);
    EXPECT_EQ(0, description->m_iSecond);

    description->m_ShutdownCallback();
    EXPECT_TRUE(RegistryOf(m_Core).GetFilterNames().empty()) << "the shut-down does nothing";
    EXPECT_TRUE(RegistryOf(m_Core).GetControlFlowFilterNames().empty());
}

// Each name makes its own class, named and typed by the name, with the ports of its table; the
// record is bare; without CreatePorts there are no ports and Execute throws.
TEST_P(MathFilterPackRegistryTest, EveryNameHasItsRowAndMakesItsClassWithItsPorts)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    ExpectTableNamesIn(registry);
    EXPECT_TRUE(registry.GetControlFlowFilterNames().empty());
    EXPECT_TRUE(registry.GetPortNames().empty()) << "the plug-in registers no port types";

    std::set<std::string> classes;
    for (const FilterRow& row : AllFilterRows())
    {
        SCOPED_TRACE(row.m_sName);
        const FilterDesc desc = registry.GetFilterDesc(row.m_sName);
        EXPECT_EQ(row.m_sName, desc.m_sName);
        EXPECT_EQ("", desc.m_sDescription);
        EXPECT_EQ("", desc.m_sSourceFile);
        EXPECT_EQ("", desc.m_sTags);

        std::shared_ptr<Filter> filter = registry.CreateFilter(row.m_sName, 0);
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.m_sName, filter->GetName());
        EXPECT_EQ(row.m_sName, filter->GetTypeName());
        EXPECT_EQ(row.m_sClass, ClassOf(*filter));
        classes.insert(ClassOf(*filter));

        const std::vector<PortHandle<Port>> handles = filter->GetPortHandles();
        ASSERT_EQ(row.m_Ports.size(), handles.size());
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const PortRow& port = row.m_Ports[i];
            SCOPED_TRACE(port.m_sName);
            EXPECT_EQ(port.m_sName, handles[i]->GetName());
            EXPECT_EQ(port.m_Direction == Source, handles[i]->IsSourcePort());
            EXPECT_EQ(port.m_sClass, handles[i]->GetNameOfClass());
            EXPECT_EQ(port.m_bOptional, handles[i]->IsOptional());
            EXPECT_EQ("Ulvo::DiveDedav::Port", handles[i]->GetNameOfBaseClass());
        }

        // Made as a blueprint load makes it, before its ports are restored and it is initialised
        // (the projections read their inputs in Initialize).
        std::shared_ptr<Filter> bare = registry.CreateFilter(
            row.m_sName, FilterRegistry::CreateFlagSkipPorts | FilterRegistry::CreateFlagSkipInitialize);
        EXPECT_TRUE(bare->GetPortHandles().empty());
        DefaultScopeExecuter executer;
        EXPECT_EQ("Null pointer exception in PortHandle",
                  ErrorText<std::runtime_error>([&] { bare->Execute(executer); }));
    }
    EXPECT_EQ(AllFilterRows().size(), classes.size()) << "one class per name";
}

TEST_P(MathFilterPackRegistryTest, ASecondInitLeavesTheSameRecordsAndAnotherCoreKeepsItsOwn)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    description->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());
    ExpectTableNamesIn(registry);
    for (const FilterRow& row : AllFilterRows())
        registry.RegisterFilter(FilterDesc(row.m_sName, "", "Replaced meanwhile.", "", nullptr));

    description->m_InitCallback(m_Core);
    EXPECT_EQ(names, Sorted(registry.GetFilterNames()));
    for (const FilterRow& row : AllFilterRows())
    {
        EXPECT_EQ("", registry.GetFilterDesc(row.m_sName).m_sDescription) << row.m_sName;
        EXPECT_EQ(row.m_sClass, ClassOf(*registry.CreateFilter(row.m_sName, 0))) << row.m_sName;
    }

    FilterRegistry& other = RegistryOf(m_OtherCore);
    EXPECT_TRUE(other.GetFilterNames().empty());
    description->m_InitCallback(m_OtherCore);
    EXPECT_EQ(names, Sorted(other.GetFilterNames()));
}

// As the host loads it: the plug-in manager scans the staged plug-in directory, loads every
// plug-in and calls their init callbacks.
TEST_P(MathFilterPackRegistryTest, ThePluginManagerLoadsItWithItsNames)
{
    Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(m_Core).LoadPlugins(GetParam().directory);
    FilterRegistry& registry = RegistryOf(m_Core);
    for (const FilterRow& row : AllFilterRows())
    {
        std::shared_ptr<Filter> filter = registry.CreateFilter(row.m_sName, 0);
        ASSERT_TRUE(filter) << row.m_sName;
        EXPECT_EQ(row.m_sClass, ClassOf(*filter));
    }
}

// The plug-in's complete list of names registered by name, as data of its own (the family tables
// build theirs from type and operation tables), and names that must not exist among them. Names
// with records of their own are the further filters of the test below.
TEST_P(MathFilterPackRegistryTest, TheRegistryHoldsExactlyTheListedNamesWithoutRecords)
{
    const std::vector<std::string> names = {
        "Color.Const", "Color.Make", "Int.Copy", "Int.Const", "Int.Plus", "Int.Minus", "Int.Divides",
        "Int.Multiplies", "Int.Max", "Int.Min", "Int.Squared", "Int.Cubed", "Float.Copy", "Float.Const",
        "Float.Plus", "Float.Minus", "Float.Divides", "Float.Multiplies", "Float.Max", "Float.Min", "Float.Squared",
        "Float.Cubed", "Double.Copy", "Double.Const", "Double.Plus", "Double.Minus", "Double.Divides",
        "Double.Multiplies", "Double.Max", "Double.Min", "Double.Squared", "Double.Cubed", "UInt.Copy", "UInt.Const",
        "UInt.Plus", "UInt.Minus", "UInt.Divides", "UInt.Multiplies", "UInt.Max", "UInt.Min", "UInt.Squared",
        "UInt.Cubed", "Int.Less", "Int.Greater", "Int.LessEqual", "Int.GreaterEqual", "Int.EqualTo",
        "Int.NotEqualTo", "Float.Less", "Float.Greater", "Float.LessEqual", "Float.GreaterEqual", "Float.EqualTo",
        "Float.NotEqualTo", "Double.Less", "Double.Greater", "Double.LessEqual", "Double.GreaterEqual",
        "Double.EqualTo", "Double.NotEqualTo", "UInt.Less", "UInt.Greater", "UInt.LessEqual", "UInt.GreaterEqual",
        "UInt.EqualTo", "UInt.NotEqualTo", "Int.LogicalAnd", "Int.LogicalOr", "UInt.LogicalAnd", "UInt.LogicalOr",
        "Float.Cos", "Float.ACos", "Float.Sin", "Float.ASin", "Float.Tan", "Float.ATan", "Float.ATan2", "Double.Cos",
        "Double.ACos", "Double.Sin", "Double.ASin", "Double.Tan", "Double.ATan", "Double.ATan2", "Float.RadToDegree",
        "Float.DegreeToRad", "Double.RadToDegree", "Double.DegreeToRad", "Matrix33f.Multiplies",
        "Matrix44f.Multiplies", "Matrix44f.Perspective", "Matrix44f.Perspective2", "Matrix44f.Ortho",
        "Matrix44f.LookAt", "Matrix44f.Identity", "Matrix44f.Invert", "Matrix33f.Identity", "Matrix44f.Translation",
        "Matrix44f.Scale", "Matrix44f.ScaleUniform", "Matrix44f.RotateX", "Matrix44f.RotateY", "Matrix44f.RotateZ",
        "Matrix33f.NormalMatrix", "Vec2f.Copy", "Vec2f.Const", "Vec2f.Plus", "Vec2f.Minus", "Vec2f.Make",
        "Vec3f.Copy", "Vec3f.Const", "Vec3f.Plus", "Vec3f.Minus", "Vec3f.Make", "Vec4f.Copy", "Vec4f.Const",
        "Vec4f.Plus", "Vec4f.Minus", "Vec4f.Make", "Vec2d.Copy", "Vec2d.Const", "Vec2d.Plus", "Vec2d.Minus",
        "Vec2d.Make", "Vec3d.Copy", "Vec3d.Const", "Vec3d.Plus", "Vec3d.Minus", "Vec3d.Make", "Vec4d.Copy",
        "Vec4d.Const", "Vec4d.Plus", "Vec4d.Minus", "Vec4d.Make", "Vec2i.Copy", "Vec2i.Const", "Vec2i.Plus",
        "Vec2i.Minus", "Vec2i.Make", "Vec3i.Copy", "Vec3i.Const", "Vec3i.Plus", "Vec3i.Minus", "Vec3i.Make",
        "Float.RandomSeq", "Double.RandomSeq", "Int.RandomSeq", "UInt.RandomSeq", "Vec2f.RandomSeq",
        "Vec3f.RandomSeq", "Vec4f.RandomSeq", "Float.FromInt", "Int.FromFloat", "Double.FromFloat",
        "Float.FromDouble"};
    ASSERT_EQ(155u, names.size());
    m_Plugin.Description()->m_InitCallback(m_Core);
    std::vector<std::string> registered;
    for (const FilterDesc& desc : RegistryOf(m_Core).GetFilterDescs())
        if (desc.m_sSourceFile.empty())
            registered.push_back(desc.m_sName);
    EXPECT_EQ(Sorted(names), Sorted(registered));

    for (const std::string& name : registered)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(0u, name.find('.'));
        EXPECT_NE("Vec4i", name.substr(0, name.find('.')));
        const std::string prefix = name.substr(0, 3), suffix = name.substr(name.find('.'));
        const std::vector<std::string> absent =
            prefix == "Vec"   ? std::vector<std::string>{".Divides", ".Multiplies", ".Max", ".Min"}
            : prefix == "Mat" ? std::vector<std::string>{".Const", ".Copy"}
                              : std::vector<std::string>{};
        for (const std::string& other : absent)
            EXPECT_NE(other, suffix);
        EXPECT_FALSE(suffix == ".RandomSeq" && prefix == "Vec" && name[4] != 'f') << "no random double or int vectors";
    }
}

// A filter added beside the shipped ones (as "Writing a filter" says) needs no row in the
// tables: its record is its own, naming its source file, and it comes back alike from a file. The
// guide-placed copy holds the guide's filter.
TEST_P(MathFilterPackRegistryTest, FiltersAddedBesideTheShippedOnesHaveRecordsOfTheirOwnAndSurviveAFile)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    description->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    const std::vector<std::string> further = FurtherFilterNames(registry, TableNames());
    for (const std::string& added : GetParam().addedFilters)
        EXPECT_NE(further.end(), std::find(further.begin(), further.end(), added)) << added << " is missing";
    for (const std::string& name : further)
    {
        UlvoTest::ExpectFurtherFilter(registry, name, {""}, 0);
        UlvoTest::ExpectSavedAndLoadedAlike(*description, name);
    }
}

// The editor's canvas creates these three by name from its keyboard shortcuts.
TEST_P(MathFilterPackRegistryTest, TheCanvasShortcutNamesExist)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    for (const char* name : {"Color.Const", "Float.Const", "Vec3f.Const"})
        EXPECT_TRUE(RegistryOf(m_Core).CreateFilter(name, 0)) << name;
}
} // namespace
