// The staged math plug-in: its entry, its description record, and every name it registers with
// the class and ports behind it (the family tables of support/MathFilterTables.h).
#include "support/MathFilterTables.h"

#include "support/ErrorText.h"

#include "Engine/PluginManager.h"

namespace
{
using namespace MathFilterPackTest;
using UlvoTest::ClassOf;
using UlvoTest::ErrorText;
using UlvoTest::ExportedSymbols;
using UlvoTest::Sorted;

class MathFilterPackRegistryTest : public UlvoTest::PluginRegistryTest
{
protected:
    MathFilterPackRegistryTest() : PluginRegistryTest(L"MathFilterPack") {}

    static std::vector<std::string> TableNames()
    {
        std::vector<std::string> names;
        for (const FilterRow& row : AllFilterRows())
            names.push_back(row.m_sName);
        return Sorted(names);
    }
};

TEST_F(MathFilterPackRegistryTest, ThePluginExportsOnlyItsEntry)
{
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              ExportedSymbols(UlvoTest::StagedPluginPath(L"MathFilterPack")));
}

TEST_F(MathFilterPackRegistryTest, TheDescriptionRecordIsExact)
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
TEST_F(MathFilterPackRegistryTest, EveryNameHasItsRowAndMakesItsClassWithItsPorts)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    EXPECT_EQ(TableNames(), Sorted(registry.GetFilterNames()));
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

TEST_F(MathFilterPackRegistryTest, ASecondInitLeavesTheSameRecordsAndAnotherCoreKeepsItsOwn)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    description->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    for (const FilterRow& row : AllFilterRows())
        registry.RegisterFilter(FilterDesc(row.m_sName, "", "Replaced meanwhile.", "", nullptr));

    description->m_InitCallback(m_Core);
    EXPECT_EQ(TableNames(), Sorted(registry.GetFilterNames()));
    for (const FilterRow& row : AllFilterRows())
    {
        EXPECT_EQ("", registry.GetFilterDesc(row.m_sName).m_sDescription) << row.m_sName;
        EXPECT_EQ(row.m_sClass, ClassOf(*registry.CreateFilter(row.m_sName, 0))) << row.m_sName;
    }

    FilterRegistry& other = RegistryOf(m_OtherCore);
    EXPECT_TRUE(other.GetFilterNames().empty());
    description->m_InitCallback(m_OtherCore);
    EXPECT_EQ(TableNames(), Sorted(other.GetFilterNames()));
}

// As the host loads it: the plug-in manager scans the staged plug-in directory, loads every
// plug-in and calls their init callbacks.
TEST_F(MathFilterPackRegistryTest, ThePluginManagerLoadsItWithItsNames)
{
    Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(m_Core).LoadPlugins(UlvoTest::StagedPluginDirectory());
    FilterRegistry& registry = RegistryOf(m_Core);
    for (const FilterRow& row : AllFilterRows())
    {
        std::shared_ptr<Filter> filter = registry.CreateFilter(row.m_sName, 0);
        ASSERT_TRUE(filter) << row.m_sName;
        EXPECT_EQ(row.m_sClass, ClassOf(*filter));
    }
}

// The editor's canvas creates these three by name from its keyboard shortcuts.
TEST_F(MathFilterPackRegistryTest, TheCanvasShortcutNamesExist)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    for (const char* name : {"Color.Const", "Float.Const", "Vec3f.Const"})
        EXPECT_TRUE(RegistryOf(m_Core).CreateFilter(name, 0)) << name;
}
} // namespace
