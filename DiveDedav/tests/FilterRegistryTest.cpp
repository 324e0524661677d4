// The filter registry: creation flags, failure texts, replacement, listing and the library's record list.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace FlowGraphTest;

namespace
{
// Checks a FilterRegistry with filters that append to this shared list when their CreatePorts and
// Initialize are called, so a test can see which steps the registry ran and in what order. The
// fixture clears the list, registers one plain and one control-flow filter with its own core's
// registry, and releases that core's singletons at the end. Two static registrars also put records
// in the test program's library list. That list reaches a registry when a test calls
// RegisterLibraryFilters or runs the init callback of a library description.
std::vector<std::string> g_Calls;

class RecordingFilter : public Filter
{
public:
    // The one name from the registry is passed to the base twice, so the type name and the
    // filter's own name agree.
    RecordingFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override { g_Calls.push_back("CreatePorts"); }
    void Initialize() override { g_Calls.push_back("Initialize"); }
};

class RecordingControlFlowFilter : public ControlFlowFilter
{
public:
    RecordingControlFlowFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override
    {
        g_Calls.push_back("CreatePorts");
        // The scope is declared while ports are created, so a test can tell whether the filter
        // already knew its blueprint at that moment.
        AddScope(std::unique_ptr<Scope>(new Scope("Body")));
    }
    void Initialize() override { g_Calls.push_back("Initialize"); }
};

// Two records of one name in this test program's own list: the later one wins.
const FilterRegistrar s_First(FilterDesc("Test.Listed", "tests\\First.cpp", "First.", "Test",
                                         MakeFilterFactory<RecordingFilter>()));
// Objects at namespace scope in one source file are initialized in the order of their definitions,
// so this record enters the list after s_First.
const FilterRegistrar s_Second(FilterDesc("Test.Listed", "tests\\Second.cpp", "Second.", "Test;Second",
                                          MakeFilterFactory<RecordingFilter>()));

struct RegistryFixture : ::testing::Test
{
    RegistryFixture()
    {
        // The list is global and outlives each fixture, so calls from an earlier test would
        // otherwise remain in it.
        g_Calls.clear();
        registry.RegisterFilter(FilterDesc("Test.Recording", "src\\Recording.cpp", "Records its calls.",
                                           "Test;Calls", MakeFilterFactory<RecordingFilter>()));
        registry.RegisterControlFlowFilter("Ctrl.Recording", [](Ulvo::Core& c, const std::string& name) {
            return new RecordingControlFlowFilter(c, name);
        });
    }
    // The body of the destructor runs before the members are destroyed, so the core still exists
    // while its singletons are released.
    ~RegistryFixture() override { Ulvo::DependentSingletonBase::ReleaseInstances(core); }

    Ulvo::Core core;
    // Must stay below core: members are initialized in the order of declaration, and this
    // initializer uses the core.
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
};
} // namespace

TEST_F(RegistryFixture, CreationFlagsSkipPortsOrInitialize)
{
    struct Case
    {
        bool controlFlow;
        // Bit 1 skips CreatePorts and bit 2 skips Initialize, so 3 creates the bare filter and 0
        // runs both, ports first.
        unsigned int flags;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0, {"CreatePorts", "Initialize"}},
        {false, 1, {"Initialize"}},
        {false, 2, {"CreatePorts"}},
        {false, 3, {}},
        {true, 0, {"CreatePorts", "Initialize"}},
        {true, 1, {"Initialize"}},
    };
    for (const Case& c : cases)
    {
        // Drops the calls of the row before, so the comparison sees those of one creation.
        g_Calls.clear();
        if (c.controlFlow)
        {
            // A null blueprint is accepted here; the filter is created and its steps still run.
            auto filter = registry.CreateControlFlowFilter("Ctrl.Recording", nullptr, c.flags);
            ASSERT_TRUE(filter);
            EXPECT_EQ("Ctrl.Recording", filter->GetTypeName());
            EXPECT_EQ("Ctrl.Recording", filter->GetName());
        }
        else
        {
            auto filter = registry.CreateFilter("Test.Recording", c.flags);
            ASSERT_TRUE(filter);
            EXPECT_EQ("Test.Recording", filter->GetTypeName());
            EXPECT_EQ(&core, &filter->GetCore());
        }
        EXPECT_EQ(c.calls, g_Calls) << "control flow " << c.controlFlow << ", flags " << c.flags;
    }
}

TEST_F(RegistryFixture, AControlFlowFilterIsBoundToItsBlueprintBeforeItDeclaresScopes)
{
    Blueprint blueprint(&registry, nullptr);
    auto filter = registry.CreateControlFlowFilter("Ctrl.Recording", &blueprint, 0);
    ASSERT_TRUE(filter);
    EXPECT_EQ(&blueprint, filter->GetBlueprint());
    // CreateGlobalScope was not called, so the one scope is the "Body" that CreatePorts declared.
    // It could reach the blueprint because the filter was bound before CreatePorts ran.
    ASSERT_EQ(1u, blueprint.GetScopes().size());
    // The scope is recorded together with the filter that declared it.
    EXPECT_EQ(filter, blueprint.GetScopes().begin()->second);
}

TEST_F(RegistryFixture, FailuresCarryTheirTexts)
{
    // A factory that returns null makes CreateFilter throw, unlike a control-flow factory, for
    // which the pointer just comes back empty.
    registry.RegisterFilter("Test.Null", [](Ulvo::Core&, const std::string&) -> Filter* { return nullptr; });
    using Ulvo::ExceptionInvalidArgument;
    // The actions run while this array is being built, so the loop below merely compares texts
    // that were already collected. The last row asks for a name that is registered, but as a
    // control-flow filter, and GetFilterDesc does not find those.
    struct Case
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {ErrorText<std::runtime_error>([&] { registry.CreateFilter("X", 0); }),
         "Failed to create filter \"X\" because no creator method was found!"},
        {ErrorText<ExceptionInvalidArgument>([&] { registry.CreateControlFlowFilter("X", nullptr, 0); }),
         "No creational method for creating a ControlFlowFilter registered by \"X\" exists."},
        {ErrorText<ExceptionInvalidArgument>([&] { registry.CreatePort("X", PortSettings(PortType::Source, "p")); }),
         "No creational method for creating a port of type \"X\" exists."},
        {ErrorText<std::runtime_error>([&] { registry.CreateFilter("Test.Null", 0); }),
         "Creational method for filter failed!"},
        {ErrorText<std::runtime_error>([&] { registry.GetFilterDesc("Ctrl.Recording"); }), "Failed to find Filter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.text);
    // The two names are "Test.Recording" from the fixture and "Test.Null" from above. The failed
    // lookups of "X" added no entry.
    EXPECT_EQ(2u, registry.GetFilterNames().size()); // failures change nothing
}

TEST_F(RegistryFixture, AControlFlowFactoryThatMakesNothingGivesAnEmptyPointer)
{
    registry.RegisterControlFlowFilter("Ctrl.Null", [](Ulvo::Core&, const std::string&) -> ControlFlowFilter* {
        return nullptr;
    });
    EXPECT_EQ(nullptr, registry.CreateControlFlowFilter("Ctrl.Null", nullptr, 0));
    // With no filter to work on, neither CreatePorts nor Initialize is called.
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(RegistryFixture, ALaterRegistrationReplacesTheEarlierOne)
{
    registry.RegisterFilter("Test.Recording", [](Ulvo::Core& c, const std::string& name) -> Filter* {
        g_Calls.push_back("second factory");
        return new RecordingFilter(c, name);
    });
    registry.RegisterControlFlowFilter("Ctrl.Recording", [](Ulvo::Core&, const std::string&) -> ControlFlowFilter* {
        g_Calls.push_back("second control-flow factory");
        return nullptr;
    });
    registry.RegisterPort("Test::NumberPort", [](const PortSettings& s) -> Port* { return new NumberPort(s); });
    // The second factory returns null, so the empty pointer from CreatePort below shows that this
    // one replaced the one that makes a NumberPort.
    registry.RegisterPort("Test::NumberPort", [](const PortSettings&) -> Port* { return nullptr; });

    // Flags 3 keep CreatePorts and Initialize out of the list, so it holds just the entries that
    // the factories push.
    registry.CreateFilter("Test.Recording", 3);
    registry.CreateControlFlowFilter("Ctrl.Recording", nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{"second factory", "second control-flow factory"}), g_Calls);
    EXPECT_EQ(nullptr, registry.CreatePort("Test::NumberPort", PortSettings(PortType::Source, "p")));
    // The counts stay at 1 because a registration under a known name replaces the entry and does
    // not add another.
    EXPECT_EQ(1u, registry.GetFilterNames().size());
    EXPECT_EQ(1u, registry.GetControlFlowFilterNames().size());

    // Registered by name and factory alone: listed with empty texts.
    const FilterDesc desc = registry.GetFilterDesc("Test.Recording");
    EXPECT_EQ("Test.Recording", desc.m_sName);
    EXPECT_EQ("", desc.m_sDescription);
    EXPECT_EQ("", desc.m_sSourceFile);
    EXPECT_EQ("", desc.m_sTags);
}

TEST_F(RegistryFixture, PortsAreCreatedFromSettings)
{
    registry.RegisterPort("Test::NumberPort", [](const PortSettings& s) -> Port* { return new NumberPort(s); });
    // The settings are given as direction, name and optional flag, and the checks below read them
    // back from the port.
    std::unique_ptr<Port> port = registry.CreatePort("Test::NumberPort", PortSettings(PortType::Receiving, "V", true));
    ASSERT_TRUE(port);
    EXPECT_EQ("Test::NumberPort", port->GetNameOfClass());
    EXPECT_FALSE(port->IsSourcePort());
    EXPECT_TRUE(port->IsOptional());
    EXPECT_EQ("V", port->GetName());
}

TEST_F(RegistryFixture, ListsAndRecordsCopyEverything)
{
    const std::vector<FilterDesc> descs = registry.GetFilterDescs();
    ASSERT_EQ(1u, descs.size());
    EXPECT_EQ("Test.Recording", descs[0].m_sName);
    EXPECT_EQ("src\\Recording.cpp", descs[0].m_sSourceFile);
    EXPECT_EQ("Records its calls.", descs[0].m_sDescription);
    EXPECT_EQ("Test;Calls", descs[0].m_sTags);
    // Control-flow filters have a list of names of their own; the one registered by the fixture
    // does not appear among the descriptions above.
    EXPECT_EQ((std::vector<std::string>{"Ctrl.Recording"}), registry.GetControlFlowFilterNames());
    // Asking again with the same core gives the same registry, while another core gets a different
    // one.
    EXPECT_EQ(&registry, &Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core));
    Ulvo::Core other;
    EXPECT_NE(&registry, &Ulvo::DependentSingleton<FilterRegistry>::GetInstance(other));
    // Must come before other goes out of scope, since the call needs a living core. The fixture
    // releases just its own core's instances.
    Ulvo::DependentSingletonBase::ReleaseInstances(other);
}

TEST_F(RegistryFixture, TheLibraryListRegistersInOrderSoTheLaterRecordWins)
{
    const std::vector<FilterDesc>& list = GetLibraryFilterDescs();
    // The list itself keeps both records although they share a name. The replacement happens when
    // they are registered.
    ASSERT_EQ(2u, list.size());
    RegisterLibraryFilters(core);
    EXPECT_EQ("Second.", registry.GetFilterDesc("Test.Listed").m_sDescription);
    EXPECT_EQ(2u, list.size()); // the list stays for another core
    EXPECT_TRUE(registry.CreateFilter("Test.Listed", 0));
}

// The entry's record: the given name and description, 16 unless a version is given, no second
// callback, the shut-down callback only when given; its init callback registers the library's list
// and then runs the extra registration, which sees the list's records already there.
TEST_F(RegistryFixture, AFilterLibraryRecordRegistersItsListThenItsExtraRegistration)
{
    // With the optional arguments left out, the record shows their defaults, which the checks
    // below go through.
    const Ulvo::PluginDescription plain = MakeFilterLibraryDescription("Plain", "Only the list.");
    EXPECT_EQ("Plain", plain.m_sName);
    EXPECT_EQ(16, plain.m_iFirst);
    EXPECT_EQ("Only the list.", plain.m_sDescription);
    EXPECT_FALSE(plain.m_SecondCallback);
    EXPECT_FALSE(plain.m_ShutdownCallback);
    EXPECT_EQ(0, plain.m_iSecond);
    ASSERT_TRUE(plain.m_InitCallback);
    // Runs against the fixture's core, so the library's records join the filters that the fixture
    // registered.
    plain.m_InitCallback(core);
    EXPECT_EQ("Second.", registry.GetFilterDesc("Test.Listed").m_sDescription);

    Ulvo::Core other;
    // The extra registration captures this by reference, so it must live until the init callback
    // has run.
    std::vector<std::string> seen;
    const Ulvo::PluginDescription full =
        MakeFilterLibraryDescription("Full", "With everything.", 1, NoShutdownWork, [&](Ulvo::Core& c) {
            FilterRegistry& otherRegistry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(c);
            // This lookup throws when the name is unknown, so it works here just because the list
            // was registered before.
            seen.push_back(otherRegistry.GetFilterDesc("Test.Listed").m_sDescription);
            otherRegistry.RegisterFilter("Test.Extra", MakeFilterFactory<RecordingFilter>());
        });
    EXPECT_EQ(1, full.m_iFirst);
    ASSERT_TRUE(full.m_ShutdownCallback);
    // Called by hand to show that a given callback can be run; no core is passed to it.
    full.m_ShutdownCallback();
    full.m_InitCallback(other);
    EXPECT_EQ(std::vector<std::string>{"Second."}, seen) << "the list is registered first";
    std::vector<std::string> names = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(other).GetFilterNames();
    // Sorted so that the comparison does not rely on the registry's order.
    std::sort(names.begin(), names.end());
    // "Test.Recording" is missing because the fixture registered it with its own core and not with
    // this one.
    EXPECT_EQ((std::vector<std::string>{"Test.Extra", "Test.Listed"}), names);
    Ulvo::DependentSingletonBase::ReleaseInstances(other);
}
