// The OpenGL filter base classes: device and context choice, GL work around them, saving and the pane.
#include "GLRenderDevice/FilterKit/BaseControlFlowFilter.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include "support/FlowGraphTestSupport.h"
#include "support/GraphicsTestDoubles.h"
#include "support/RecordingInstrumenter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/Device.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Ulvo::OpenGL::Context;
using Ulvo::OpenGL::Device;
using UlvoTest::RecordingInstrumenter;

namespace
{
// Every event of the filters and contexts below, in order: "what:name".
UlvoTest::EventLog g_Log;

// A context of this library without a GL context behind it; activation is only recorded.
class RecordingContext : public Context
{
public:
    explicit RecordingContext(const std::string& name) : Context(name, nullptr) {}
    void Activate() override { g_Log.Add("activate", GetName()); }
    void RegisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void UnregisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void Activate(Ulvo::GFX::RenderWindow&) override {}
    void SwapBuffers(Ulvo::GFX::RenderWindow&) override {}
};

std::string Pair(Device& device, Context& context)
{
    return device.GetName() + "/" + context.GetName();
}

class RecordingFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    explicit RecordingFilter(Ulvo::Core& core) : BaseFilter(core, "Test.GL", "GL filter") {}
    void CreatePorts() override {}
    void InitResources(Device& device, Context& context) override { g_Log.Add("init", Pair(device, context)); }
    void ReleaseResources(Device& device, Context& context) override { g_Log.Add("release", Pair(device, context)); }
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override { g_Log.Add("execute", GetName()); }
};

class RecordingControlFlowFilter : public Ulvo::OpenGL::BaseControlFlowFilter
{
public:
    explicit RecordingControlFlowFilter(Ulvo::Core& core) : BaseControlFlowFilter(core, "Test.GLFlow", "GL flow") {}
    void CreatePorts() override {}
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override { g_Log.Add("execute", GetName()); }
    void InitResources(Device& device, Context& context) override { g_Log.Add("init", Pair(device, context)); }
    void ReleaseResources(Device& device, Context& context) override { g_Log.Add("release", Pair(device, context)); }
};

// An executer running no graph: the filter hands it on to ExecuteGL, which ignores it here, and a
// filter that cannot run logs its row through it (to no logger: there is no blueprint).
Ulvo::DiveDedav::ScopeExecuter& UnusedExecuter()
{
    static Ulvo::DiveDedav::DefaultScopeExecuter executer;
    return executer;
}

// What a filter without its device or context says, written out here: what it misses, the name it
// waits for or that there is none, and where a configuration comes from.
std::string MissingText(const std::string& kind, const std::string& name)
{
    const std::string where = " (\"Load Configuration\" in the Configuration pane; the samples keep theirs in their "
                              "own files in Content/Samples/ and in Content/Samples/Configurations/).";
    const std::string missing = kind == "device" ? "Missing OpenGL Device. " : "Missing OpenGL Context. ";
    if (name.empty())
        return missing + "The configuration has no OpenGL " + kind + "; load one that has one" + where;
    return missing + "No " + kind + " \"" + name + "\" is in the configuration; load one that has it" + where;
}

std::string ErrorOf(const std::function<void()>& call)
{
    return FlowGraphTest::ErrorText<std::runtime_error>(call);
}

// A core whose device configuration is filled by each test.
class GLFilterBaseTest : public ::testing::Test
{
protected:
    GLFilterBaseTest() : m_Configuration(Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core))
    {
        g_Log.m_Events.clear();
    }
    ~GLFilterBaseTest() override { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    Device* AddGLDevice(const std::string& name)
    {
        auto* device = new Device(m_Core, name, Ulvo::Dictionary());
        device->SetName(name);
        m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                                  Ulvo::GFX::RenderDevicePtr(device, [](Ulvo::GFX::RenderDevice* d) { delete d; }));
        return device;
    }
    Context* AddGLContext(const std::string& name)
    {
        auto* context = new RecordingContext(name);
        context->SetName(name);
        m_Configuration.AddContext("GLRenderDevice", nullptr,
                                   Ulvo::GFX::BaseContextPtr(context, [](Ulvo::GFX::BaseContext* c) { delete c; }));
        return context;
    }
    // Devices and contexts of another kind, which GL filters pass over.
    void AddOtherDeviceAndContext()
    {
        m_Configuration.AddDevice("Other", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_OtherLog, "Other device"));
        m_Configuration.AddContext("Other", nullptr, UlvoTest::MakeContext(m_OtherLog, "Other context"));
    }

    std::string Save(Ulvo::DiveDedav::ScopeItem& filter)
    {
        TiXmlDocument document;
        TiXmlNode* userData = document.LinkEndChild(new TiXmlElement("UserData"));
        Ulvo::DiveDedav::Serialization::SaveInfo info;
        Ulvo::DiveDedav::Serialization::Serializer serializer(true, &document, userData, &info);
        filter.Serialize(serializer);
        EXPECT_EQ(serializer.GetCurrentNode(), userData);
        TiXmlPrinter printer;
        printer.SetIndent("");
        printer.SetLineBreak("");
        document.Accept(&printer);
        return printer.CStr();
    }
    void Load(Ulvo::DiveDedav::ScopeItem& filter, const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        ASSERT_FALSE(document.Error()) << xml;
        Ulvo::DiveDedav::Serialization::SaveInfo info;
        Ulvo::DiveDedav::Serialization::Serializer serializer(false, &document, document.FirstChildElement("UserData"),
                                                              &info);
        filter.Serialize(serializer);
    }

    Ulvo::Core m_Core;
    Ulvo::GFX::DeviceConfiguration& m_Configuration;
    UlvoTest::EventLog m_OtherLog;
};

const char* const SavedPairAC1 = "<UserData>"
                                 "<MainDevicePtr><ClassName value=\"Ulvo::OpenGL::Device\" />"
                                 "<ResourceName value=\"A\" /></MainDevicePtr>"
                                 "<MainContextPtr><ClassName value=\"Ulvo::OpenGL::Context\" />"
                                 "<ResourceName value=\"C1\" /></MainContextPtr>"
                                 "</UserData>";
} // namespace

TEST_F(GLFilterBaseTest, NewFilterTakesTheLastGLPairWhileTheListsPreselectTheFirst)
{
    AddGLDevice("A");
    AddOtherDeviceAndContext();
    AddGLDevice("B");
    AddGLContext("C1");
    AddGLContext("C2");
    RecordingFilter filter(m_Core);
    filter.Initialize();
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C2", "init:B/C2"}));

    RecordingInstrumenter pane;
    filter.Instrument(pane);
    EXPECT_EQ(pane.Labels(), (std::vector<std::string>{"Main Device", "Main Context", "Reset"}));
    EXPECT_EQ(pane.Row("Main Device").m_sKind, "AddOption");
    EXPECT_EQ(pane.Row("Main Context").m_sKind, "AddOption");
    EXPECT_EQ(pane.Row("Reset").m_sKind, "AddCallback");
    EXPECT_EQ(pane.Row("Main Device").m_Options,
              (std::vector<std::string>{"Ulvo::OpenGL::Device - A", "Ulvo::OpenGL::Device - B"}));
    EXPECT_EQ(pane.Row("Main Context").m_Options,
              (std::vector<std::string>{"Ulvo::OpenGL::Context - C1", "Ulvo::OpenGL::Context - C2"}));
    EXPECT_EQ(pane.Row("Main Device").m_iSelected, 0);
    EXPECT_EQ(pane.Row("Main Context").m_iSelected, 0);
    EXPECT_EQ(pane.m_TemporaryData.size(), 2u);

    // Choosing alone changes nothing; "Reset" releases on the old pair and initialises the chosen one.
    pane.Choose("Main Context", 1);
    g_Log.m_Events.clear();
    filter.Execute(UnusedExecuter());
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C2", "execute:GL filter"}));

    g_Log.m_Events.clear();
    pane.Press("Reset");
    EXPECT_EQ(g_Log.m_Events,
              (std::vector<std::string>{"activate:C2", "release:B/C2", "activate:C2", "init:A/C2"}));

    // A choice outside the list leaves no device, so initialising again fails after the release.
    pane.Choose("Main Device", 2);
    g_Log.m_Events.clear();
    EXPECT_EQ(ErrorOf([&] { pane.Press("Reset"); }), MissingText("device", "A"));
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C2", "release:A/C2"}));
    g_Log.m_Events.clear();
    pane.Choose("Main Device", 1);
    pane.Press("Reset");
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C2", "init:B/C2"}));
}

TEST_F(GLFilterBaseTest, MissingDeviceOrContextStopsOnlyThePlainFiltersInitialisation)
{
    AddOtherDeviceAndContext();
    RecordingFilter withoutBoth(m_Core);
    EXPECT_EQ(ErrorOf([&] { withoutBoth.Initialize(); }), MissingText("device", ""));
    EXPECT_EQ(ErrorOf([&] { withoutBoth.MakeCurrent(); }), "No context to activate");

    AddGLDevice("A");
    RecordingFilter filter(m_Core);
    RecordingControlFlowFilter flow(m_Core);
    EXPECT_EQ(ErrorOf([&] { filter.Initialize(); }), MissingText("context", ""));
    flow.Initialize();
    filter.Execute(UnusedExecuter());
    flow.Execute(UnusedExecuter());
    EXPECT_EQ(ErrorOf([&] { flow.MakeCurrent(); }), "No context to activate");
    EXPECT_TRUE(g_Log.m_Events.empty());

    // Without a context in the configuration the pane keeps its device list and then refuses.
    RecordingInstrumenter pane;
    EXPECT_EQ(ErrorOf([&] { filter.Instrument(pane); }),
              "No suitable context found. Please add a suitable context and retry.");
    EXPECT_EQ(pane.Labels(), (std::vector<std::string>{"Main Device"}));
    // The list still writes into a value that the pane owns.
    ASSERT_EQ(pane.m_TemporaryData.size(), 2u);
    pane.Choose("Main Device", 0);
    auto* chosen = dynamic_cast<Ulvo::TemporaryInstrumentDataT<Device*>*>(pane.m_TemporaryData[0].get());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->m_Value->GetName(), "A");
}

TEST_F(GLFilterBaseTest, PaneWithoutGLDeviceAddsNothing)
{
    AddOtherDeviceAndContext();
    AddGLContext("C1");
    RecordingControlFlowFilter flow(m_Core);
    RecordingInstrumenter pane;
    EXPECT_EQ(ErrorOf([&] { flow.Instrument(pane); }), "No suitable device found. Please add one and retry.");
    EXPECT_TRUE(pane.Rows().empty());
}

// Filters made while the configuration has no pair take the one added after them; "Reset" then
// releases on it (nothing made yet) and initialises.
TEST_F(GLFilterBaseTest, FiltersMadeBeforeAPairTakeItAndResetInitialisesOnIt)
{
    RecordingControlFlowFilter flow(m_Core);
    RecordingFilter filter(m_Core);
    AddGLDevice("A");
    AddGLContext("C1");
    for (Ulvo::DiveDedav::ScopeItem* item : std::vector<Ulvo::DiveDedav::ScopeItem*>{&flow, &filter})
    {
        g_Log.m_Events.clear();
        RecordingInstrumenter pane;
        item->Instrument(pane);
        pane.Press("Reset");
        EXPECT_EQ(g_Log.m_Events,
                  (std::vector<std::string>{"activate:C1", "release:A/C1", "activate:C1", "init:A/C1"}));
        g_Log.m_Events.clear();
        item->Execute(UnusedExecuter());
        EXPECT_EQ(g_Log.m_Events.size(), 2u);
    }
}

TEST_F(GLFilterBaseTest, SavedPairIsFoundAgainByName)
{
    Device* a = AddGLDevice("A");
    AddOtherDeviceAndContext();
    AddGLDevice("B");
    Context* c1 = AddGLContext("C1");
    AddGLContext("C2");

    RecordingFilter saved(m_Core);
    RecordingInstrumenter pane;
    saved.Instrument(pane);
    // The pair A/C1 picked by name in the pane's lists.
    for (const auto& [list, label] : {std::pair<std::string, std::string>{"Main Device", "Ulvo::OpenGL::Device - A"},
                                      {"Main Context", "Ulvo::OpenGL::Context - C1"}})
    {
        const std::vector<std::string>& options = pane.Row(list).m_Options;
        const auto at = std::find(options.begin(), options.end(), label);
        ASSERT_NE(options.end(), at) << label;
        pane.Choose(list, static_cast<int>(at - options.begin()));
    }
    pane.Press("Reset");
    EXPECT_EQ(Save(saved), SavedPairAC1);

    RecordingFilter loaded(m_Core);
    Load(loaded, SavedPairAC1);
    g_Log.m_Events.clear();
    loaded.Initialize();
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C1", "init:A/C1"}));

    RecordingControlFlowFilter flow(m_Core);
    Load(flow, SavedPairAC1);
    EXPECT_EQ(Save(flow), SavedPairAC1);

    // A context under another name leaves the filter without one: it keeps the name, waits for a
    // context of that name and initialises with it at its first run.
    c1->SetName("C1 renamed");
    RecordingFilter withoutContext(m_Core);
    Load(withoutContext, SavedPairAC1);
    g_Log.m_Events.clear();
    withoutContext.Initialize();
    EXPECT_TRUE(g_Log.m_Events.empty());
    EXPECT_EQ(Save(withoutContext), SavedPairAC1);

    // A device under another name likewise: the names stay what the filter saves.
    a->SetName("A renamed");
    RecordingFilter renamed(m_Core);
    Load(renamed, SavedPairAC1);
    EXPECT_EQ(Save(renamed), SavedPairAC1);
}

TEST_F(GLFilterBaseTest, DeviceOfAnotherKindIsRefusedWhenLoading)
{
    AddOtherDeviceAndContext();
    AddGLDevice("A");
    RecordingFilter filter(m_Core);
    EXPECT_EQ(ErrorOf([&] {
                  Load(filter, "<UserData><MainDevicePtr><ClassName value=\"Ulvo::OpenGL::Device\" />"
                               "<ResourceName value=\"Other device\" /></MainDevicePtr></UserData>");
              }),
              "Failed to load RenderDevice!\nExpected class should be derived from or same as "
              "\"Ulvo::OpenGL::Device\" but found class of type: \"UlvoTest::StubDevice\"");
    // The other device claims the class read, but is no OpenGL device.
    EXPECT_EQ(ErrorOf([&] {
                  Load(filter, "<UserData><MainDevicePtr><ClassName value=\"UlvoTest::StubDevice\" />"
                               "<ResourceName value=\"Other device\" /></MainDevicePtr></UserData>");
              }),
              "Failed to load RenderDevice!\nExpected class should be derived from or same as "
              "\"UlvoTest::StubDevice\" but found class of type: \"UlvoTest::StubDevice\"");
}

TEST_F(GLFilterBaseTest, FilterWithoutDeviceOrContextSavesEmptyNames)
{
    AddOtherDeviceAndContext();
    RecordingFilter filter(m_Core);
    const std::string xml = Save(filter);
    EXPECT_EQ(xml, "<UserData>"
                   "<MainDevicePtr><ClassName value=\"\" /><ResourceName value=\"\" /></MainDevicePtr>"
                   "<MainContextPtr><ClassName value=\"\" /><ResourceName value=\"\" /></MainContextPtr>"
                   "</UserData>");

    // Empty names name nothing, not even an object that happens to have an empty name: the filter
    // keeps the pair it took when it was made.
    m_Configuration.FindRenderDevice("Other device")->SetName("");
    AddGLDevice("A");
    AddGLContext("C1");
    RecordingFilter loaded(m_Core);
    Load(loaded, xml);
    EXPECT_EQ(Save(loaded), SavedPairAC1);

    // So does a filter whose file names a device but no context.
    RecordingControlFlowFilter flow(m_Core);
    const std::string deviceOnly = "<UserData><MainDevicePtr><ClassName value=\"Ulvo::OpenGL::Device\" />"
                                   "<ResourceName value=\"A\" /></MainDevicePtr>"
                                   "<MainContextPtr><ClassName value=\"\" /><ResourceName value=\"\" />"
                                   "</MainContextPtr></UserData>";
    Load(flow, deviceOnly);
    EXPECT_EQ(Save(flow), SavedPairAC1);
}

TEST_F(GLFilterBaseTest, FiltersDropTheDeviceAndContextThatTheConfigurationRemovesAndBindAgainByName)
{
    AddGLDevice("A");
    AddGLContext("C1");
    auto filter = std::make_shared<RecordingFilter>(m_Core);
    auto flow = std::make_shared<RecordingControlFlowFilter>(m_Core);
    filter->Initialize();
    flow->Initialize();
    // A graph of the two, whose runs report to a logger.
    FlowGraphTest::RecordingLogger logger;
    auto blueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(nullptr, &logger);
    blueprint->CreateGlobalScope();
    blueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), filter);
    blueprint->AddControlFlowFilter(Ulvo::DiveDedav::ScopeHandle(), flow);
    ASSERT_TRUE(blueprint->Validate(&logger));
    const auto run = [&] {
        g_Log.m_Events.clear();
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(blueprint);
    };

    // Clear frees the device and the context: neither filter touches them afterwards. Each says
    // once, at the first run without them, which names it waits for; both keep saving the names.
    m_Configuration.Clear();
    run();
    run();
    EXPECT_TRUE(g_Log.m_Events.empty());
    EXPECT_EQ(logger.m_Errors, (std::vector<std::string>{"GL filter: " + MissingText("device", "A"),
                                                         "GL flow: " + MissingText("device", "A")}));
    EXPECT_EQ(Save(*filter), SavedPairAC1);
    EXPECT_EQ(Save(*flow), SavedPairAC1);

    // Objects of other names are not taken; those of the kept names are, and the next run makes the
    // filters' GL objects anew in the new context before it runs them.
    AddGLDevice("B");
    AddGLContext("C2");
    logger.m_Errors.clear();
    run();
    EXPECT_TRUE(g_Log.m_Events.empty());
    EXPECT_TRUE(logger.m_Errors.empty()); // said once already
    EXPECT_EQ(Save(*filter), SavedPairAC1);
    AddGLDevice("A");
    AddGLContext("C1");
    logger.m_Errors.clear();
    run();
    ASSERT_EQ(g_Log.m_Events.size(), 8u) << ::testing::PrintToString(g_Log.m_Events);
    for (const std::string& name : {std::string("GL filter"), std::string("GL flow")})
    {
        std::vector<std::string> events;
        for (size_t i = 0; i < g_Log.m_Events.size(); ++i)
            if (g_Log.m_Events[i] == "execute:" + name)
                events.assign(g_Log.m_Events.begin() + static_cast<long>(i) - 3,
                              g_Log.m_Events.begin() + static_cast<long>(i) + 1);
        EXPECT_EQ(events, (std::vector<std::string>{"activate:C1", "release:A/C1", "init:A/C1", "execute:" + name}))
            << name;
    }
    EXPECT_TRUE(logger.m_Errors.empty());
    run();
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C1", "execute:GL filter", "activate:C1",
                                                        "execute:GL flow"}));

    // Initialised while it waits, a filter makes its GL objects at its first run with the pair.
    m_Configuration.Clear();
    filter->Initialize();
    AddGLDevice("A");
    AddGLContext("C1");
    g_Log.m_Events.clear();
    filter->Execute(UnusedExecuter());
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C1", "init:A/C1", "execute:GL filter"}));
    blueprint->Clear();
}

TEST_F(GLFilterBaseTest, FiltersOutlivingTheConfigurationNeitherRenderNorTouchIt)
{
    AddGLDevice("A");
    AddGLContext("C1");
    auto filter = std::make_unique<RecordingFilter>(m_Core);
    auto flow = std::make_unique<RecordingControlFlowFilter>(m_Core);
    g_Log.m_Events.clear();

    // The core's shut-down destroys the configuration first; the filters go afterwards.
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    filter->Execute(UnusedExecuter());
    flow->Execute(UnusedExecuter());
    EXPECT_TRUE(g_Log.m_Events.empty());
    filter.reset();
    flow.reset();
}

TEST_F(GLFilterBaseTest, ABlueprintFileKeepsTheGLPairByNameAndWaitsForARenamedDevice)
{
    Device* a = AddGLDevice("A");
    AddGLContext("C1");
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Core);
    registry.RegisterFilter("Test.GL", [](Ulvo::Core& core, const std::string&) -> Ulvo::DiveDedav::Filter* {
        return new RecordingFilter(core);
    });
    TiXmlDocument document;
    {
        auto blueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(&registry, nullptr);
        blueprint->CreateGlobalScope();
        blueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), blueprint->CreateFilter("Test.GL", 0));
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        blueprint->Save(saveInfo, &document);
    }
    const TiXmlElement* filter = TiXmlHandle(&document).FirstChildElement("root").FirstChildElement("DiveDedav").FirstChildElement("Filter").ToElement();
    ASSERT_NE(nullptr, filter);
    const TiXmlElement* device =
        TiXmlHandle(const_cast<TiXmlElement*>(filter)).FirstChildElement("UserData").FirstChildElement("MainDevicePtr").FirstChildElement("ResourceName").ToElement();
    ASSERT_NE(nullptr, device);
    EXPECT_STREQ("A", device->Attribute("value"));

    auto load = [&](FlowGraphTest::RecordingLogger& logger) {
        auto blueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(&registry, &logger);
        blueprint->CreateGlobalScope();
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        g_Log.m_Events.clear();
        blueprint->Load(saveInfo, &document);
        Ulvo::DiveDedav::Blueprint::FilterMap filters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
        blueprint->GetFilterSets(filters, controlFlowFilters);
        return filters.size();
    };

    // Read back by name: the filter initialises on the saved pair.
    FlowGraphTest::RecordingLogger quiet;
    EXPECT_EQ(1u, load(quiet));
    EXPECT_TRUE(quiet.m_Errors.empty());
    EXPECT_EQ(g_Log.m_Events, (std::vector<std::string>{"activate:C1", "init:A/C1"}));

    // A device renamed since: the filter loads with its settings and waits for a device of its
    // name; it makes nothing until then.
    a->SetName("A renamed");
    FlowGraphTest::RecordingLogger logger;
    EXPECT_EQ(1u, load(logger));
    EXPECT_TRUE(logger.m_Errors.empty()) << ::testing::PrintToString(logger.m_Errors);
    EXPECT_TRUE(g_Log.m_Events.empty()) << ::testing::PrintToString(g_Log.m_Events);
}
