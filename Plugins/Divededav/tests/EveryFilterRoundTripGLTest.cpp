// Every filter the research plug-ins register, by the name the registry knows it under: made in a
// graph that feeds its inputs, run, saved, destroyed, loaded and run again (its outputs, pixels,
// pane and log as before), reset through its "Reset" button and run (the same outputs, no object
// more) and removed; then no GL object, render-window listener or node of it remains.
#include "ResearchPluginStems.h"
#include "RoundTripGraph.h"

#include "support/CapturedDebugOutput.h"
#include "support/GLObjects.h"
#include "support/SamplePath.h"
#include "support/ScriptedClock.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/SaveInfo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>

namespace
{
using namespace Ulvo::DiveDedav;

constexpr int FramesPerRun = 3;

// A blueprint being built around the filter under test: filters by registered name, edges by port
// name, pane values as a user sets them; saved, loaded, run and the filter deleted as the editor
// does.
class Graph
{
public:
    Graph(RoundTrip::FullCore& core, const std::string& tested) : m_Core(core), m_sTested(tested)
    {
        NewBlueprint();
    }

    // The filter under test, made by its name.
    std::shared_ptr<Filter> Tested()
    {
        std::shared_ptr<Filter> filter = Add(m_sTested);
        m_pTested = filter;
        return filter;
    }
    std::shared_ptr<Filter> Add(const std::string& name)
    {
        std::shared_ptr<Filter> filter = m_pBlueprint->CreateFilter(name, m_pBlueprint->GetGlobalScope());
        if (!filter)
            throw std::logic_error("the registry made no " + name);
        return filter;
    }

    void Connect(const PortOwner& from, const std::string& output, const PortOwner& to, const std::string& input)
    {
        if (!m_pBlueprint->Connect(PortOf(from, output, true), PortOf(to, input, false)))
            throw std::logic_error("cannot connect " + output + " to " + input);
    }

    template <typename T>
    static void Set(Ulvo::Instrumentable& item, const std::string& label, const T& value)
    {
        UlvoTest::RecordingInstrumenter pane;
        item.Instrument(pane);
        pane.Set<T>(label, value);
    }
    static void Choose(Ulvo::Instrumentable& item, const std::string& label, int index)
    {
        UlvoTest::RecordingInstrumenter pane;
        item.Instrument(pane);
        pane.Choose(label, index);
    }

    // Loads a blueprint file of the staged samples in place of this one.
    void LoadSample(const std::wstring& file)
    {
        TiXmlDocument document;
        if (!document.LoadFile(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(file)).c_str()))
            throw std::runtime_error("cannot read the sample " + Ulvo::Platform::EncodeUtf8(file));
        Load(document);
    }

    // Saves into the document.
    void Save(TiXmlDocument& document)
    {
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
    }
    // Replaces the blueprint by one loaded from the document and finds the filter under test in it.
    void Load(TiXmlDocument& document)
    {
        m_pTested.reset();
        NewBlueprint();
        Serialization::SaveInfo loadInfo;
        m_pBlueprint->Load(loadInfo, &document);
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        std::vector<std::shared_ptr<ScopeItem>> found;
        for (const auto& entry : filters)
            if (entry.first->GetTypeName() == m_sTested)
                found.push_back(entry.first);
        for (const auto& entry : controlFlowFilters)
            if (entry.first->GetTypeName() == m_sTested)
                found.push_back(entry.first);
        if (found.size() != 1)
            throw std::logic_error(std::to_string(found.size()) + " filters " + m_sTested + " in the loaded blueprint");
        m_pTested = found.front();
    }

    // Validates (every filter's required inputs fed) and runs the blueprint once, as the editor does.
    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));
        ASSERT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }
    // The same where filters may have lost their inputs (they are left out of the run).
    void RunWhatIsFed()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(nullptr));
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    // Deletes the filter under test as the editor deletes a filter: its edges, then the filter.
    void RemoveTested()
    {
        for (const PortHandle<Port>& port : m_pTested->GetPortHandles())
            m_pBlueprint->DisconnectPort(port);
        if (auto filter = std::dynamic_pointer_cast<Filter>(m_pTested))
            m_pBlueprint->RemoveFilter(filter);
        else
            m_pBlueprint->RemoveControlFlowFilter(std::dynamic_pointer_cast<ControlFlowFilter>(m_pTested));
        m_pBlueprint->RemoveUnconnectedChains();
        m_pTested.reset();
    }
    bool TestedIsControlFlow() const { return std::dynamic_pointer_cast<ControlFlowFilter>(m_pTested) != nullptr; }

    void Destroy()
    {
        m_pTested.reset();
        m_pBlueprint.reset();
    }

    ScopeItem& TestedItem() const { return *m_pTested; }
    std::weak_ptr<ScopeItem> WatchTested() const { return m_pTested; }
    RoundTrip::FullCore& Core() { return m_Core; }

    // "Int.Const", "Float.Const", "String.Const" with their value.
    std::shared_ptr<Filter> Int(int value)
    {
        auto filter = Add("Int.Const");
        Set<int>(*filter, "Output Value", value);
        return filter;
    }
    std::shared_ptr<Filter> Float(float value)
    {
        auto filter = Add("Float.Const");
        Set<float>(*filter, "Output Value", value);
        return filter;
    }
    std::shared_ptr<Filter> String(const std::string& value)
    {
        auto filter = Add("String.Const");
        Set<std::string>(*filter, "Output Value", value);
        return filter;
    }

private:
    void NewBlueprint()
    {
        m_pBlueprint = std::make_shared<Blueprint>(&m_Core.Registry(), &m_Logger);
        m_pBlueprint->CreateGlobalScope();
    }

    static PortHandle<Port> PortOf(const PortOwner& owner, const std::string& name, bool source)
    {
        for (const auto& handle : owner.GetPortHandles())
            if (handle->GetName() == name && handle->IsSourcePort() == source)
                return handle;
        throw std::logic_error("no " + std::string(source ? "output" : "input") + " \"" + name + "\"");
    }

    RoundTrip::FullCore& m_Core;
    std::string m_sTested;
    FlowGraphTest::RecordingLogger m_Logger;
    std::shared_ptr<Blueprint> m_pBlueprint;
    std::shared_ptr<ScopeItem> m_pTested;
};

// One registered name: the plug-ins that register it, how its graph is built (the filter under
// test made by the name, and whatever feeds its inputs), its texture outputs that must show
// something drawn, and what a user does before every run of frames (events that are not stored).
struct Row
{
    std::string name;
    std::set<std::wstring> plugins;
    std::function<void(Graph&)> build;
    std::vector<std::string> drawn;
    std::function<void(Graph&)> drive = {};
    // The filter keeps state of its own from run to run (a turn angle, an image history) that
    // "Reset" leaves as it is: its pixels after "Reset" are not those of the first frames.
    bool keepsRunningState = false;
    // The filter listens to the render window while it lives.
    bool followsWindow = false;
};
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// What the filter under test shows after a few frames: what each output hands on, its pane, what
// reached the debug channel during the frames, and the window's listeners.
struct Outcome
{
    std::map<std::string, std::string> outputs;
    std::map<std::string, std::string> pane;
    std::string log;
    long listeners = 0;
};

// A clock that reads the same times in every phase of a round trip, a sixtieth of a second apart.
std::vector<double> ClockTimes()
{
    std::vector<double> times;
    for (int i = 0; i < 4096; ++i)
        times.push_back(1.0 + i / 60.0);
    return times;
}

// What the user does, then the frames of one phase, and what the filter under test shows after them.
Outcome RunFrames(Graph& graph, const Row& row)
{
    Outcome outcome;
    if (row.drive)
        row.drive(graph);
    {
        UlvoTest::CapturedDebugOutput log;
        for (int i = 0; i < FramesPerRun; ++i)
        {
            graph.Run();
            if (::testing::Test::HasFatalFailure())
                return outcome;
        }
        outcome.log = log.Text();
    }
    graph.Core().MakeContextCurrent();
    for (const auto& handle : graph.TestedItem().GetPortHandles())
        if (handle->IsSourcePort())
            outcome.outputs[handle->GetName()] = RoundTrip::DataText(*handle);
    outcome.pane = RoundTrip::PaneText(graph.TestedItem());
    outcome.listeners = graph.Core().Listeners();
    return outcome;
}

// The texture an output of the filter under test hands on.
GLuint TextureAt(Graph& graph, const std::string& output)
{
    for (const auto& handle : graph.TestedItem().GetPortHandles())
        if (handle->IsSourcePort() && handle->GetName() == output && handle->GetDataPointer())
            return static_cast<const Ulvo::OpenGL::TextureObject2D*>(handle->GetDataPointer())->m_uiID;
    return 0;
}

// The entries of two descriptions that differ, one line each ("" when none).
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string text;
    std::set<std::string> keys;
    for (const auto& entry : before)
        keys.insert(entry.first);
    for (const auto& entry : after)
        keys.insert(entry.first);
    for (const std::string& key : keys)
    {
        const auto b = before.find(key);
        const auto a = after.find(key);
        const std::string was = b == before.end() ? "(none)" : b->second;
        const std::string is = a == after.end() ? "(none)" : a->second;
        if (was != is)
            text += key + ": " + was + " -> " + is + "\n";
    }
    return text;
}

// The outputs that hand on textures.
std::map<std::string, std::string> Textures(const std::map<std::string, std::string>& outputs)
{
    std::map<std::string, std::string> textures;
    for (const auto& entry : outputs)
        if (entry.second.find(" texels ") != std::string::npos || entry.second == "no texture")
            textures.insert(entry);
    return textures;
}

// How many texels of an output's texture differ from its first, as its description says.
long DifferingTexels(const std::string& description)
{
    const size_t at = description.find(" differing ");
    return at == std::string::npos ? -1 : std::stol(description.substr(at + 11));
}

// File names of screenshots: letters and digits only.
std::string FileStem(const std::string& text)
{
    std::string stem;
    for (char c : text)
        stem += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return stem;
}

const std::vector<Row>& Rows();

class EveryFilterRoundTrip : public ::testing::TestWithParam<Row>
{
};

TEST_P(EveryFilterRoundTrip, LoadsAsSavedResetsAndLeavesNothingBehind)
{
    const Row& row = GetParam();
    RoundTrip::FullCore core;
    core.MakeContextCurrent();
    const auto baseline = RoundTrip::LivingObjects();

    // Built, run, saved and destroyed.
    TiXmlDocument document;
    Outcome built;
    std::weak_ptr<ScopeItem> first;
    {
        UlvoTest::ScriptedClock clock(ClockTimes());
        Graph graph(core, row.name);
        row.build(graph);
        built = RunFrames(graph, row);
        ASSERT_FALSE(HasFatalFailure());
        for (const std::string& output : row.drawn)
        {
            SCOPED_TRACE(output);
            EXPECT_GT(DifferingTexels(built.outputs[output]), 0) << built.outputs[output];
            UlvoTest::SaveTexturePng(TextureAt(graph, output), "EveryFilterRoundTrip_" + FileStem(row.name + "_" + output));
        }
        graph.Save(document);
        first = graph.WatchTested();
        graph.Destroy();
    }
    for (const auto& output : built.outputs)
        EXPECT_EQ(std::string::npos, output.second.find("undescribed")) << output.first << ": " << output.second;
    EXPECT_EQ(row.followsWindow, built.listeners > 0) << built.listeners << " listeners";
    EXPECT_TRUE(first.expired()) << "the filter outlived its blueprint";
    core.MakeContextCurrent();
    EXPECT_EQ(baseline, RoundTrip::LivingObjects());
    EXPECT_EQ(0, core.Listeners());

    // Loaded and run: the same outputs, pane, log and listeners.
    Graph loaded(core, row.name);
    Outcome reloaded;
    {
        UlvoTest::ScriptedClock clock(ClockTimes());
        loaded.Load(document);
        reloaded = RunFrames(loaded, row);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ("", Differences(built.outputs, reloaded.outputs));
        EXPECT_EQ("", Differences(built.pane, reloaded.pane));
        EXPECT_EQ(built.log, reloaded.log);
        EXPECT_EQ(built.listeners, reloaded.listeners);
    }

    // "Reset" makes the filter's objects anew: the same pixels as the first frames after loading,
    // no object more.
    UlvoTest::RecordingInstrumenter pane;
    loaded.TestedItem().Instrument(pane);
    const std::vector<std::string> labels = pane.Labels();
    if (std::find(labels.begin(), labels.end(), "Reset") != labels.end())
    {
        SCOPED_TRACE("Reset");
        core.MakeContextCurrent();
        const size_t objects = RoundTrip::CountOf(RoundTrip::LivingObjects());
        UlvoTest::ScriptedClock clock(ClockTimes());
        pane.Press("Reset");
        const Outcome reset = RunFrames(loaded, row);
        ASSERT_FALSE(HasFatalFailure());
        if (!row.keepsRunningState)
        {
            EXPECT_EQ("", Differences(Textures(reloaded.outputs), Textures(reset.outputs)));
        }
        for (const std::string& output : row.drawn)
            EXPECT_GT(DifferingTexels(reset.outputs.at(output)), 0) << output;
        core.MakeContextCurrent();
        EXPECT_EQ(objects, RoundTrip::CountOf(RoundTrip::LivingObjects()));
    }

    // Deleted from its graph, and the rest run, then the graph destroyed: nothing of it remains.
    // (A deleted control-flow filter stays with the scopes the blueprint keeps for an undo, until
    // the blueprint goes.)
    const std::weak_ptr<ScopeItem> second = loaded.WatchTested();
    const bool controlFlow = loaded.TestedIsControlFlow();
    loaded.RemoveTested();
    loaded.RunWhatIsFed();
    if (!controlFlow)
    {
        EXPECT_TRUE(second.expired()) << "the filter outlived its deletion";
    }
    loaded.Destroy();
    EXPECT_TRUE(second.expired()) << "the filter outlived its blueprint";
    core.MakeContextCurrent();
    EXPECT_EQ(baseline, RoundTrip::LivingObjects());
    EXPECT_EQ(0, core.Listeners());
}

INSTANTIATE_TEST_SUITE_P(ResearchPlugins, EveryFilterRoundTrip, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return FileStem(info.param.name); });

// The rows name every filter and control-flow filter the research plug-ins register, each with the
// plug-ins that register it, and nothing else.
TEST(EveryFilterRoundTripRows, NameEveryFilterOfTheResearchPlugins)
{
    std::map<std::string, std::set<std::wstring>> registered;
    for (const std::wstring& stem : ResearchPlugins::Stems())
    {
        UlvoTest::StagedPlugin plugin(stem);
        Ulvo::Core core;
        RegisterDefaultPorts(core);
        plugin.Description()->m_InitCallback(core);
        auto& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
        for (const std::string& name : registry.GetFilterNames())
            registered[name].insert(stem);
        for (const std::string& name : registry.GetControlFlowFilterNames())
            registered[name].insert(stem);
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
    }
    std::map<std::string, std::set<std::wstring>> rows;
    for (const Row& row : Rows())
        EXPECT_TRUE(rows.emplace(row.name, row.plugins).second) << row.name << " has two rows";
    EXPECT_EQ(registered, rows);
}

} // namespace

namespace
{
using FilterPtr = std::shared_ptr<Filter>;

// Targets are this many texels square.
constexpr int TargetSize = 32;

// Indices into the texture format names of the texture sources.
constexpr int Rgba8 = 0;
constexpr int Depth24 = 4;
constexpr int Rgba16F = 14;
constexpr int Rgba32F = 18;

// A constant of the type ("Int", "UInt", "Float", "Double", "String", "WString", "Vec3f") with
// its value.
template <typename T>
FilterPtr Const(Graph& g, const std::string& type, const T& value)
{
    FilterPtr filter = g.Add(type + ".Const");
    Graph::Set<T>(*filter, "Output Value", value);
    return filter;
}

// "TextToVector" with the comma-separated numbers.
FilterPtr Floats(Graph& g, const std::wstring& text)
{
    FilterPtr filter = g.Add("TextToVector");
    Graph::Set<std::wstring>(*filter, "Output Value", text);
    return filter;
}

// Fresh targets of the formats every frame: "OpenGL.Texture.MultiSource2D" sized by two
// "Int.Const", cleared by "OpenGL.Texture.MultiClear" ("Clear Target <i>").
FilterPtr Targets(Graph& g, const std::vector<int>& formats)
{
    FilterPtr source = g.Add("OpenGL.Texture.MultiSource2D");
    const unsigned int count = unsigned(formats.size());
    Graph::Set<unsigned int>(*source, "Number of Textures", count);
    for (unsigned int i = 0; i < count; ++i)
        Graph::Choose(*source, "Texture " + std::to_string(i), formats[i]);
    g.Connect(*Const<int>(g, "Int", TargetSize), "Const", *source, "Width");
    g.Connect(*Const<int>(g, "Int", TargetSize), "Const", *source, "Height");
    FilterPtr clear = g.Add("OpenGL.Texture.MultiClear");
    Graph::Set<unsigned int>(*clear, "Number of Targets", count);
    for (unsigned int i = 0; i < count; ++i)
        g.Connect(*source, std::to_string(i), *clear, "Target " + std::to_string(i));
    return clear;
}
std::string Target(int i)
{
    return "Clear Target " + std::to_string(i);
}

// The staged file below "Content/kestrune/Samples/" through "Mesh.Load".
FilterPtr Mesh(Graph& g, const std::wstring& file)
{
    FilterPtr load = g.Add("Mesh.Load");
    Graph::Set<std::wstring>(*load, "File name", L"Samples/" + file);
    return load;
}

// The staged city as scene nodes ("MeshToNodeList") or as buffers ("OpenGL.MeshToBuffer").
FilterPtr CityNodes(Graph& g)
{
    FilterPtr nodes = g.Add("MeshToNodeList");
    g.Connect(*Mesh(g, L"city.obj"), "Mesh", *nodes, "Mesh");
    return nodes;
}
FilterPtr CityBuffers(Graph& g)
{
    FilterPtr buffers = g.Add("OpenGL.MeshToBuffer");
    g.Connect(*Mesh(g, L"city.obj"), "Mesh", *buffers, "Mesh");
    return buffers;
}

// A view of the city from above its front ("Matrix44f.LookAt"), and a perspective projection.
FilterPtr View(Graph& g)
{
    FilterPtr view = g.Add("Matrix44f.LookAt");
    Graph::Set<Ulvo::Vector3f>(*view, "Eye", Ulvo::Vector3f{{7.0f, 8.0f, 26.0f}});
    Graph::Set<Ulvo::Vector3f>(*view, "LookAt", Ulvo::Vector3f{{7.0f, 1.0f, 5.0f}});
    return view;
}
FilterPtr Projection(Graph& g)
{
    return g.Add("Matrix44f.Perspective");
}

// The city drawn by "OpenGL.Render.Deferred" into position, normal, colour and depth targets.
FilterPtr DeferredCity(Graph& g)
{
    FilterPtr deferred = g.Add("OpenGL.Render.Deferred");
    FilterPtr buffers = CityBuffers(g);
    for (const char* port : {"IndexBuffer", "Positions", "Normals", "MaterialGroups", "Materials"})
        g.Connect(*buffers, port, *deferred, port);
    g.Connect(*buffers, "TextureCoordinates", *deferred, "TexCoords");
    g.Connect(*View(g), "LookAt (4x4)", *deferred, "View-Matrix");
    g.Connect(*Projection(g), "Perspective Matrix (4x4)", *deferred, "Projection-Matrix");
    FilterPtr targets = Targets(g, {Rgba32F, Rgba16F, Rgba8, Depth24});
    g.Connect(*targets, Target(0), *deferred, "Position-Target");
    g.Connect(*targets, Target(1), *deferred, "Normal-Target");
    g.Connect(*targets, Target(2), *deferred, "Color-Target");
    g.Connect(*targets, Target(3), *deferred, "Depth Target");
    return deferred;
}

// Fresh colour ("Color-Target") and depth ("Depth Target") targets.
void FeedColorAndDepth(Graph& g, Filter& renderer)
{
    FilterPtr targets = Targets(g, {Rgba8, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    g.Connect(*targets, Target(1), renderer, "Depth Target");
}

// A node renderer of the study fed the city's nodes and buffers.
void FeedNodeRenderer(Graph& g, Filter& renderer, bool normals)
{
    FilterPtr nodes = CityNodes(g);
    for (const char* port : {"Node List", "Materials", "Positions", "TextureCoords"})
        g.Connect(*nodes, port, renderer, port);
    if (normals)
        g.Connect(*nodes, "Normals", renderer, "Normals");
}

// The study's layered renderer looking for "house_12", its layer lists from text.
void FeedStudyRenderer(Graph& g, Filter& renderer)
{
    FeedNodeRenderer(g, renderer, true);
    g.Connect(*Const<std::string>(g, "String", "house_12"), "Const", renderer, "Node Name");
    g.Connect(*View(g), "LookAt (4x4)", renderer, "View Matrix");
    g.Connect(*Floats(g, L"0, 0"), "VecOfFloat", renderer, "Layer Offsets X");
    g.Connect(*Floats(g, L"0, 0"), "VecOfFloat", renderer, "Layer Offsets Y");
    g.Connect(*Floats(g, L"0.1, 40"), "VecOfFloat", renderer, "Layer Depths");
    FilterPtr targets = Targets(g, {Rgba8, Rgba8, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    g.Connect(*targets, Target(1), renderer, "NodeId-Target");
    g.Connect(*targets, Target(2), renderer, "Depth Target");
}

// The frustum-plane lists of three layers, unshifted, from 1 to 40 in front of the view.
void FeedLayers(Graph& g, Filter& renderer, bool rotation)
{
    g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes X");
    g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes Y");
    if (rotation)
        g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes Rotation");
    g.Connect(*Floats(g, L"1, 10, 40"), "VecOfFloat", renderer, "Frustum Planes Z");
}

// A layered-perspective renderer drawing the city's buffers through its groups.
void FeedGroupRenderer(Graph& g, Filter& renderer, const std::string& depthTarget, bool textured)
{
    FilterPtr buffers = CityBuffers(g);
    for (const char* port : {"IndexBuffer", "Positions", "Normals", "MaterialGroups", "Materials"})
        g.Connect(*buffers, port, renderer, port);
    if (textured)
        g.Connect(*buffers, "TextureCoordinates", renderer, "TextureCoords");
    g.Connect(*View(g), "LookAt (4x4)", renderer, "View-Matrix");
    FilterPtr targets = Targets(g, {Rgba8, Rgba16F, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    if (textured)
        g.Connect(*targets, Target(1), renderer, "Normal-Target");
    g.Connect(*targets, Target(2), renderer, depthTarget);
}

FilterPtr Light(Graph& g)
{
    FilterPtr light = g.Add("Light.LightSource");
    g.Connect(*Const<Ulvo::Vector3f>(g, "Vec3f", Ulvo::Vector3f{{7.0f, 20.0f, 20.0f}}), "Const", *light, "Position");
    return light;
}

// Holds a key of the window for one run, then lets it go.
void PressKey(Graph& g, int code)
{
    g.Core().Window().FireKeyEvent(&Ulvo::GFX::RenderWindowKeyboardListener::OnKeyDown, UlvoTest::KeyEventOf(code));
    g.Run();
    g.Core().Window().FireKeyEvent(&Ulvo::GFX::RenderWindowKeyboardListener::OnKeyUp, UlvoTest::KeyEventOf(code));
}

// A log filter fed by a constant.
std::function<void(Graph&)> Logged(const std::string& constType, std::function<void(Filter&)> setValue)
{
    return [constType, setValue](Graph& g) {
        FilterPtr value = g.Add(constType + ".Const");
        setValue(*value);
        g.Connect(*value, "Const", *g.Tested(), "In");
    };
}

const std::set<std::wstring> ControlFlow = {L"ControlFlowFilter"};
const std::set<std::wstring> Essentials = {L"EssentialFilters"};
const std::set<std::wstring> Tutorials = {L"TutorialFilterPack"};
const std::set<std::wstring> Study = {L"InversePerspective"};
const std::set<std::wstring> Textured = {L"InversePerspectiveTextured"};

const std::vector<Row>& Rows()
{
    auto runs = [](Graph& g) { g.Tested(); };
    auto set = [](auto value) { return [value](Filter& f) { Graph::Set(f, "Output Value", value); }; };
    static const std::vector<Row> rows = {
        // The control-flow filters in the staged sample: a loop counting to ten in a timed scope.
        {"Ctrl.While", ControlFlow, [](Graph& g) { g.LoadSample(L"ControlFlowBlueprint.xml"); }, {}},
        {"Ctrl.TimingScope", ControlFlow, [](Graph& g) { g.LoadSample(L"ControlFlowBlueprint.xml"); }, {}},

        {"Float.Log", Essentials, Logged("Float", set(2.5f)), {}},
        {"Double.Log", Essentials, Logged("Double", set(-0.125)), {}},
        {"Int.Log", Essentials, Logged("Int", set(-7)), {}},
        {"UInt.Log", Essentials, Logged("UInt", set(7u)), {}},
        {"String.Log", Essentials, Logged("String", set(std::string("logged"))), {}},
        {"std::string.Log", Essentials, Logged("String", set(std::string("logged too"))), {}},
        {"std::wstring.Log", Essentials, Logged("WString", set(std::wstring(L"wide \u00e9"))), {}},
        {"String.Const", Essentials, [](Graph& g) { Graph::Set<std::string>(*g.Tested(), "Output Value", "text"); }, {}},
        {"WString.Const", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"wide \u00e9"); }, {}},
        {"UlvoString.Const", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"ulvo"); }, {}},
        {"Float.ToString", Essentials, [](Graph& g) { g.Connect(*Const<float>(g, "Float", 0.1f), "Const", *g.Tested(), "In"); }, {}},
        {"Double.ToString", Essentials, [](Graph& g) { g.Connect(*Const<double>(g, "Double", 1e10), "Const", *g.Tested(), "In"); }, {}},
        {"Int.ToString", Essentials, [](Graph& g) { g.Connect(*Const<int>(g, "Int", -42), "Const", *g.Tested(), "In"); }, {}},
        {"Time.CurrentSystemTime", Essentials, runs, {}},
        {"Time.DeltaTime", Essentials, runs, {}},
        {"File.Name", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Filename", L"Samples/city.obj"); }, {}},
        {"VecOfVec3f.MakeFromVecOfFloat", Essentials, [](Graph& g) {
             FilterPtr made = g.Tested();
             Graph::Set<unsigned int>(*made, "Number Of Elements", 2u);
             g.Connect(*Floats(g, L"1, 2, 3, 4, 5, 6"), "VecOfFloat", *made, "VecOf<T>");
         },
         {}},
        {"VecOfVec4f.MakeFromVecOfFloat", Essentials, [](Graph& g) {
             FilterPtr made = g.Tested();
             Graph::Set<unsigned int>(*made, "Number Of Elements", 2u);
             g.Connect(*Floats(g, L"1, 2, 3, 4, 5, 6, 7, 8"), "VecOfFloat", *made, "VecOf<T>");
         },
         {}},

        {"Tutorial.FilterUsingOpenGL", Tutorials, runs, {}},
        {"Tutorial.FilterShader", Tutorials, [](Graph& g) {
             FilterPtr shader = g.Tested();
             g.Connect(*Targets(g, {Rgba8}), Target(0), *shader, "Texture Target");
             g.Connect(*Const<Ulvo::Vector3f>(g, "Vec3f", Ulvo::Vector3f{{32.0f, 32.0f, 0.0f}}), "Const", *shader,
                       "Resolution");
             g.Connect(*Const<float>(g, "Float", 0.5f), "Const", *shader, "Time");
         },
         {"OutputTexture"}},
        {"Tutorial.FilterNoGraphics", Tutorials, [](Graph& g) { g.Connect(*Const<float>(g, "Float", 3.0f), "Const", *g.Tested(), "Value"); }, {}},
        {"Tutorial.DynamicPortChange", Tutorials, [](Graph& g) { Graph::Set<unsigned int>(*g.Tested(), "Number of Additional Ports", 3u); }, {}},
        {"Tutorial.Instrumentation", Tutorials, runs, {}},

        {"MeshToNodeList", Study, [](Graph& g) { g.Connect(*Mesh(g, L"city.obj"), "Mesh", *g.Tested(), "Mesh"); }, {}},
        {"InversePerspective", {L"InversePerspective", L"FilterInversePerspective"}, [](Graph& g) { FeedStudyRenderer(g, *g.Tested()); }, {"Color", "NodeId"}},
        {"SkyboxRenderer", Study, [](Graph& g) {
             FilterPtr sky = g.Tested();
             FilterPtr nodes = g.Add("MeshToNodeList");
             g.Connect(*Mesh(g, L"skybox.obj"), "Mesh", *nodes, "Mesh");
             for (const char* port : {"Node List", "Materials", "Positions", "TextureCoords"})
                 g.Connect(*nodes, port, *sky, port);
             g.Connect(*View(g), "LookAt (4x4)", *sky, "View Matrix");
             FeedColorAndDepth(g, *sky);
         },
         {"Color"}},
        {"CanonicalView", Study, [](Graph& g) {
             FilterPtr view = g.Tested();
             FeedNodeRenderer(g, *view, true);
             g.Connect(*View(g), "LookAt (4x4)", *view, "View Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *view, "Projection Matrix");
             FilterPtr canonical = g.Add("Int.Less");
             g.Connect(*Const<int>(g, "Int", 0), "Const", *canonical, "A");
             g.Connect(*Const<int>(g, "Int", 1), "Const", *canonical, "B");
             g.Connect(*canonical, "A < B", *view, "Canonical");
             FilterPtr targets = Targets(g, {Rgba8, Rgba8, Depth24});
             g.Connect(*targets, Target(0), *view, "Color-Target");
             g.Connect(*targets, Target(1), *view, "NodeId-Target");
             g.Connect(*targets, Target(1), *view, "Id Target");
             g.Connect(*targets, Target(2), *view, "Depth Target");
         },
         {"Color", "NodeId"}},
        {"DisplayObject", Study, [](Graph& g) {
             FilterPtr display = g.Tested();
             Graph::Set<float>(*display, "Zoom", 0.6f);
             FeedNodeRenderer(g, *display, false);
             g.Connect(*Const<std::string>(g, "String", "house_12"), "Const", *display, "Node Name");
             FeedColorAndDepth(g, *display);
         },
         {"Color"},
         {},
         true},
        {"Bounding.Box.Display", Study, [](Graph& g) {
             FilterPtr box = g.Tested();
             Graph::Set<float>(*box, "Y Scale", 2.0f);
             Graph::Set<float>(*box, "Zoom", 0.5f);
             FeedColorAndDepth(g, *box);
         },
         {"Color"}},
        {"Picking", Study, [](Graph& g) {
             FilterPtr pick = g.Tested();
             FilterPtr study = g.Add("InversePerspective");
             FeedStudyRenderer(g, *study);
             g.Connect(*study, "Correct Color", *pick, "Correct Color");
             g.Connect(*study, "NodeId", *pick, "Node Color");
             g.Connect(*Const<int>(g, "Int", 16), "Const", *pick, "Mouse Position X");
             g.Connect(*Const<int>(g, "Int", 16), "Const", *pick, "Mouse Position Y");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *pick, "System Time");
             FilterPtr targets = Targets(g, {Rgba8, Rgba8});
             g.Connect(*targets, Target(0), *pick, "Texture Target");
             g.Connect(*targets, Target(1), *pick, "Initial Texture");
             UlvoTest::RecordingInstrumenter pane;
             pick->Instrument(pane);
             pane.Press("Start");
         },
         {}},
        {"CameraRecording", Study, [](Graph& g) {
             FilterPtr recording = g.Tested();
             g.Connect(*View(g), "LookAt (4x4)", *recording, "View Matrix");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *recording, "System Time");
             g.Run();
             UlvoTest::RecordingInstrumenter pane;
             recording->Instrument(pane);
             pane.Press("Capture one control point");
         },
         {}},
        {"ClickedMousePosition", Study, runs, {}, [](Graph& g) {
             g.Core().Window().FireMouseEvent(&Ulvo::GFX::RenderWindowMouseListener::OnLeftDown,
                                              UlvoTest::MouseEventAt(5, 9));
         },
         false,
         true},
        {"Camera.FirstPersonforUserStudy", Study, [](Graph& g) {
             Graph::Choose(*g.Tested(), "Window", 0);
             PressKey(g, 'W');
             PressKey(g, 'D');
         },
         {},
         {},
         false,
         true},
        {"Camera.FirstPersonNavigation", Study, [](Graph& g) {
             FilterPtr camera = g.Tested();
             Graph::Choose(*camera, "Window", 0);
             FilterPtr heights = g.Add("OpenGL.Texture.LoadFromFile");
             Graph::Set<std::wstring>(*heights, "File name",
                                      Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/Samples/heightmap.tga");
             g.Connect(*heights, "OutputTexture", *camera, "Heightmap");
             PressKey(g, 'W');
         },
         {},
         {},
         false,
         true},
        {"TextToVectorOfFloat", Study, [](Graph& g) { Graph::Set<std::string>(*g.Tested(), "Input string", "0.5, 2, -3"); }, {}},

        {"MeshtoObjectListBuffer", Textured, [](Graph& g) { g.Connect(*Mesh(g, L"city.obj"), "Mesh", *g.Tested(), "Mesh"); }, {}},
        {"InversePerspectivewithTexture", Textured, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             FeedGroupRenderer(g, *renderer, "Depth Target", true);
             FeedLayers(g, *renderer, false);
         },
         {"Color"}},
        {"RPwithTextureMultiObjects", Textured, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             FilterPtr objects = g.Add("MeshtoObjectListBuffer");
             g.Connect(*Mesh(g, L"city.obj"), "Mesh", *objects, "Mesh");
             g.Connect(*objects, "ObjectList", *renderer, "Object List");
             g.Connect(*objects, "Positions", *renderer, "Positions");
             g.Connect(*objects, "Normals", *renderer, "Normals");
             g.Connect(*objects, "TextureCoord", *renderer, "TextureCoords");
             g.Connect(*objects, "Materials", *renderer, "Materials");
             g.Connect(*View(g), "LookAt (4x4)", *renderer, "View-Matrix");
             FeedLayers(g, *renderer, false);
             FilterPtr targets = Targets(g, {Rgba8, Rgba16F, Depth24});
             g.Connect(*targets, Target(0), *renderer, "Color-Target");
             g.Connect(*targets, Target(1), *renderer, "Normal-Target");
             g.Connect(*targets, Target(2), *renderer, "Depth Target");
         },
         {"Color"}},
        {"Camera.Recording", Textured, [](Graph& g) {
             FilterPtr recording = g.Tested();
             g.Connect(*View(g), "LookAt (4x4)", *recording, "View-MatrixIn");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *recording, "System-Time");
             Graph::Set<float>(*recording, "Time", 2.0f);
             g.Run();
             UlvoTest::RecordingInstrumenter pane;
             recording->Instrument(pane);
             pane.Press("Record");
         },
         {}},
        {"InversePerspective.FrustumPlanes", {L"FilterInversePerspective"}, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             FeedGroupRenderer(g, *renderer, "Target-Depth", false);
             FeedLayers(g, *renderer, true);
             g.Connect(*Light(g), "LightSource", *renderer, "Light Source");
         },
         {"Color"}},
        {"DrawingFrustum", {L"FilterFrustumDisplay"}, [](Graph& g) {
             FilterPtr frustum = g.Tested();
             FeedGroupRenderer(g, *frustum, "Target Depth", false);
             FeedLayers(g, *frustum, true);
             g.Connect(*Light(g), "LightSource", *frustum, "Light Source");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *frustum, "Projection-Matrix");
             FilterPtr observed = g.Add("Matrix44f.LookAt");
             Graph::Set<Ulvo::Vector3f>(*observed, "Eye", Ulvo::Vector3f{{7.0f, 2.0f, 10.0f}});
             Graph::Set<Ulvo::Vector3f>(*observed, "LookAt", Ulvo::Vector3f{{7.0f, 2.0f, 0.0f}});
             g.Connect(*observed, "LookAt (4x4)", *frustum, "PreView-Matrix");
         },
         {"Color"}},

        {"Ombrix.StochasticShadingFilter", {L"StochasticShading"}, [](Graph& g) {
             FilterPtr stochastic = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             FilterPtr buffers = CityBuffers(g);
             g.Connect(*buffers, "IndexBuffer", *stochastic, "IndexBuffer");
             g.Connect(*buffers, "Positions", *stochastic, "Positions");
             g.Connect(*View(g), "LookAt (4x4)", *stochastic, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *stochastic, "Projection-Matrix");
             g.Connect(*deferred, "Color", *stochastic, "Color");
             g.Connect(*deferred, "Depth", *stochastic, "Depth");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *stochastic, "Color Target");
         },
         {"Color Out"}},
        {"Ombrix.SSAO", {L"FilterAmbientOcclusion"}, [](Graph& g) {
             FilterPtr ssao = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             g.Connect(*View(g), "LookAt (4x4)", *ssao, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *ssao, "Projection-Matrix");
             for (const char* port : {"Color", "Depth", "Normal"})
                 g.Connect(*deferred, port, *ssao, port);
         },
         {"Color Out"},
         {},
         true},
        {"Ombrix.CSSAOFilter", {L"FilterOcclusionVariant"}, [](Graph& g) {
             FilterPtr cssao = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             g.Connect(*View(g), "LookAt (4x4)", *cssao, "View Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *cssao, "Projection Matrix");
             g.Connect(*deferred, "Depth", *cssao, "Depth Buffer");
             g.Connect(*deferred, "Position", *cssao, "Position Buffer");
             g.Connect(*deferred, "Normal", *cssao, "Normal Buffer");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *cssao, "SSAO Target");
         },
         {"SSAO"}},

        {"TextToVector", {L"TextToVector"}, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"1.5,-2, 1e3"); }, {}},
    };
    return rows;
}
} // namespace
