// The round trip of a registered filter (RoundTrip::CheckRoundTrip): a graph built around it by
// registered names, run, saved, destroyed, loaded and run again, reset and removed, compared as a
// whole (RoundTripGraph.h) and checked for GL objects, window listeners and nodes left behind; in
// every phase one run of it is checked for GL state changed outside its declaration
// (support/GLStateCheck.h). Also the feeders that the rows of several plug-ins share.
#pragma once

#include "RoundTripGraph.h"

#include "support/CapturedDebugOutput.h"
#include "support/GLObjects.h"
#include "support/GLStateCheck.h"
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
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace RoundTrip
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
    // The control-flow filter under test, made by its name, with its scopes empty.
    std::shared_ptr<ControlFlowFilter> TestedScopes()
    {
        std::shared_ptr<ControlFlowFilter> filter =
            m_pBlueprint->CreateControlFlowFilter(m_sTested, m_pBlueprint->GetGlobalScope());
        if (!filter)
            throw std::logic_error("the registry made no " + m_sTested);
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
    // Runs the blueprint once, then the filter under test once more on its own, as in a run in which
    // each of its inputs came anew, with every part of the GL state set to a value that is not GL's
    // default (UlvoTest::StateChangedBy). Returns what that run changed that its declaration does not
    // leave for the next filter ("" when nothing); a filter that is no GL filter may change nothing.
    std::string RunCheckingTheTestedState()
    {
        const std::string none;
        EXPECT_TRUE(m_pBlueprint->Validate(&m_Logger));
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
        ScopeItem& tested = *m_pTested;
        const auto* glFilter = dynamic_cast<const Ulvo::OpenGL::BaseFilter*>(&tested);
        const Ulvo::OpenGL::BaseFilter::DeclaredGLState declared =
            glFilter ? glFilter->GetDeclaredState() : Ulvo::OpenGL::BaseFilter::DeclaredGLState();
        for (const PortHandle<Port>& port : tested.GetPortHandles())
            if (!port->IsSourcePort())
                port->SetValid(port->GetDataPointer() != nullptr || port->AllowsMultipleEdges());
        m_Core.MakeContextCurrent();
        const std::string changed = UlvoTest::StateChangedBy([&] { tested.Execute(executer); }, declared);
        // As a run leaves the ports of an item it ran.
        for (const PortHandle<Port>& port : tested.GetPortHandles())
            port->SetValid(false);
        return changed;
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
inline void PrintTo(const Row& row, std::ostream* os)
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
inline std::vector<double> ClockTimes()
{
    std::vector<double> times;
    for (int i = 0; i < 4096; ++i)
        times.push_back(1.0 + i / 60.0);
    return times;
}

// What the user does, then the frames of one phase, and what the filter under test shows after them.
inline Outcome RunFrames(Graph& graph, const Row& row)
{
    Outcome outcome;
    if (row.drive)
        row.drive(graph);
    {
        UlvoTest::CapturedDebugOutput log;
        for (int i = 0; i < FramesPerRun; ++i)
        {
            if (i == 1)
            {
                const std::string changed = graph.RunCheckingTheTestedState();
                if (!changed.empty())
                    ADD_FAILURE() << row.name << " changed GL state that its declaration does not leave:\n"
                                  << changed;
            }
            else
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
inline GLuint TextureAt(Graph& graph, const std::string& output)
{
    for (const auto& handle : graph.TestedItem().GetPortHandles())
        if (handle->IsSourcePort() && handle->GetName() == output && handle->GetDataPointer())
            return static_cast<const Ulvo::OpenGL::TextureObject2D*>(handle->GetDataPointer())->m_uiID;
    return 0;
}

// The entries of two descriptions that differ, one line each ("" when none).
inline std::string Differences(const std::map<std::string, std::string>& before,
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
inline std::map<std::string, std::string> Textures(const std::map<std::string, std::string>& outputs)
{
    std::map<std::string, std::string> textures;
    for (const auto& entry : outputs)
        if (entry.second.find(" texels ") != std::string::npos || entry.second == "no texture")
            textures.insert(entry);
    return textures;
}

// How many texels of an output's texture differ from its first, as its description says.
inline long DifferingTexels(const std::string& description)
{
    const size_t at = description.find(" differing ");
    return at == std::string::npos ? -1 : std::stol(description.substr(at + 11));
}

// File names of screenshots: letters and digits only.
inline std::string FileStem(const std::string& text)
{
    std::string stem;
    for (char c : text)
        stem += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return stem;
}

// The whole round trip of the row's filter: built, run, saved and destroyed; loaded and run (the
// same outputs, pane, log and listeners); reset through its "Reset" button and run (the same
// pixels, no object more); deleted from its graph; then nothing of it remains.
inline void CheckRoundTrip(const Row& row, RoundTrip::FullCore& core);
inline void CheckRoundTrip(const Row& row)
{
    RoundTrip::FullCore core;
    CheckRoundTrip(row, core);
}
// With the staged plug-in of the stem replaced by its copy in the directory.
inline void CheckRoundTrip(const Row& row, const std::wstring& copyStem, const std::wstring& copyDirectory)
{
    RoundTrip::FullCore core(copyStem, copyDirectory);
    CheckRoundTrip(row, core);
}
inline void CheckRoundTrip(const Row& row, RoundTrip::FullCore& core)
{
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
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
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
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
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
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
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
inline FilterPtr Const(Graph& g, const std::string& type, const T& value)
{
    FilterPtr filter = g.Add(type + ".Const");
    Graph::Set<T>(*filter, "Output Value", value);
    return filter;
}

// "TextToVector" with the comma-separated numbers.
inline FilterPtr Floats(Graph& g, const std::wstring& text)
{
    FilterPtr filter = g.Add("TextToVector");
    Graph::Set<std::wstring>(*filter, "Output Value", text);
    return filter;
}

// Fresh targets of the formats every frame: "OpenGL.Texture.MultiSource2D" sized by two
// "Int.Const", cleared by "OpenGL.Texture.MultiClear" ("Clear Target <i>").
inline FilterPtr Targets(Graph& g, const std::vector<int>& formats)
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
inline std::string Target(int i)
{
    return "Clear Target " + std::to_string(i);
}

// The staged file below "Content/kestrune/Samples/" through "Mesh.Load".
inline FilterPtr Mesh(Graph& g, const std::wstring& file)
{
    FilterPtr load = g.Add("Mesh.Load");
    Graph::Set<std::wstring>(*load, "File name", L"Samples/" + file);
    return load;
}

// The staged city as scene nodes ("MeshToNodeList") or as buffers ("OpenGL.MeshToBuffer").
inline FilterPtr CityNodes(Graph& g)
{
    FilterPtr nodes = g.Add("MeshToNodeList");
    g.Connect(*Mesh(g, L"city.obj"), "Mesh", *nodes, "Mesh");
    return nodes;
}
inline FilterPtr CityBuffers(Graph& g)
{
    FilterPtr buffers = g.Add("OpenGL.MeshToBuffer");
    g.Connect(*Mesh(g, L"city.obj"), "Mesh", *buffers, "Mesh");
    return buffers;
}

// A view of the city from above its front ("Matrix44f.LookAt"), and a perspective projection.
inline FilterPtr View(Graph& g)
{
    FilterPtr view = g.Add("Matrix44f.LookAt");
    Graph::Set<Ulvo::Vector3f>(*view, "Eye", Ulvo::Vector3f{{7.0f, 8.0f, 26.0f}});
    Graph::Set<Ulvo::Vector3f>(*view, "LookAt", Ulvo::Vector3f{{7.0f, 1.0f, 5.0f}});
    return view;
}
inline FilterPtr Projection(Graph& g)
{
    return g.Add("Matrix44f.Perspective");
}

// The city drawn by "OpenGL.Render.Deferred" into position, normal, colour and depth targets.
inline FilterPtr DeferredCity(Graph& g)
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
inline void FeedColorAndDepth(Graph& g, Filter& renderer)
{
    FilterPtr targets = Targets(g, {Rgba8, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    g.Connect(*targets, Target(1), renderer, "Depth Target");
}

inline FilterPtr Light(Graph& g)
{
    FilterPtr light = g.Add("Light.LightSource");
    g.Connect(*Const<Ulvo::Vector3f>(g, "Vec3f", Ulvo::Vector3f{{7.0f, 20.0f, 20.0f}}), "Const", *light, "Position");
    return light;
}

// What feeds a required input of a port class in the round trip of a filter without a row of its
// own: a fresh RGBA8 target for a texture, a constant for a number. The producer's output.
struct DefaultFeeder
{
    const char* portClass;
    std::function<std::pair<FilterPtr, std::string>(Graph&)> produce;
};
inline const std::vector<DefaultFeeder>& DefaultFeeders()
{
    static const std::vector<DefaultFeeder> feeders = {
        {"Ulvo::OpenGL::TexturePort2D", [](Graph& g) { return std::make_pair(Targets(g, {Rgba8}), Target(0)); }},
        {"Ulvo::FloatPort", [](Graph& g) { return std::make_pair(Const<float>(g, "Float", 0.5f), std::string("Const")); }},
        {"Ulvo::IntPort", [](Graph& g) { return std::make_pair(Const<int>(g, "Int", 1), std::string("Const")); }},
    };
    return feeders;
}
inline const DefaultFeeder* DefaultFeederOf(const Port& port)
{
    for (const DefaultFeeder& feeder : DefaultFeeders())
        if (port.GetNameOfClass() == feeder.portClass)
            return &feeder;
    return nullptr;
}

// The required inputs of the filter that no default feeder takes, as "\"<name>\" (<port class>)".
inline std::vector<std::string> InputsWithoutDefaultFeeder(const PortOwner& filter)
{
    std::vector<std::string> inputs;
    for (const auto& port : filter.GetPortHandles())
        if (!port->IsSourcePort() && !port->IsOptional() && !DefaultFeederOf(*port))
            inputs.push_back("\"" + port->GetName() + "\" (" + port->GetNameOfClass() + ")");
    return inputs;
}

// The row of a filter that has none of its own (one added to a plug-in as "Writing a filter"
// places it): the filter alone, each required input fed by the default feeder of its class, and no
// output that must show something drawn.
inline Row DefaultRow(const std::string& name, const std::set<std::wstring>& plugins)
{
    return {name, plugins, [](Graph& g) {
                FilterPtr tested = g.Tested();
                for (const auto& port : tested->GetPortHandles())
                {
                    if (port->IsSourcePort() || port->IsOptional())
                        continue;
                    const DefaultFeeder* feeder = DefaultFeederOf(*port);
                    if (!feeder)
                        throw std::logic_error("no default feeder for \"" + port->GetName() + "\"");
                    const std::pair<FilterPtr, std::string> producer = feeder->produce(g);
                    g.Connect(*producer.first, producer.second, *tested, port->GetName());
                }
            },
            {}};
}

// Whether a filter without a row of its own goes through the round trip by DefaultRow (when every
// required input has a default feeder) or is named as lacking a row.
enum class WithoutRow
{
    Named,
    FedByDefault
};

// The filters and control-flow filters that the plug-ins of the stems in the directory register,
// each with the plug-ins that register it, and, for a filter, the required inputs that no default
// feeder takes (a control-flow filter has one such entry, its scopes).
struct Registered
{
    std::set<std::wstring> plugins;
    std::vector<std::string> unfed;
};
inline std::map<std::string, Registered> RegisteredFilters(const std::vector<std::wstring>& stems,
                                                           const std::wstring& directory)
{
    std::map<std::string, Registered> registered;
    for (const std::wstring& stem : stems)
    {
        UlvoTest::StagedPlugin plugin(stem, directory);
        {
            Ulvo::Core core;
            RegisterDefaultPorts(core);
            plugin.Description()->m_InitCallback(core);
            auto& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
            for (const std::string& name : registry.GetFilterNames())
            {
                Registered& entry = registered[name];
                entry.plugins.insert(stem);
                const std::shared_ptr<Filter> filter = registry.CreateFilter(name, FilterRegistry::CreateFlagSkipInitialize);
                entry.unfed = filter ? InputsWithoutDefaultFeeder(*filter) : std::vector<std::string>{"none: it is not made"};
            }
            for (const std::string& name : registry.GetControlFlowFilterNames())
            {
                Registered& entry = registered[name];
                entry.plugins.insert(stem);
                entry.unfed = {"its scopes"};
            }
            Ulvo::DependentSingletonBase::ReleaseInstances(core);
        }
    }
    return registered;
}

// The filters that the plug-ins of the stems in the directory register, that no row names and whose
// required inputs all have a default feeder.
inline std::vector<std::string> FiltersFedByDefault(const std::vector<std::wstring>& stems, const std::vector<Row>& rows,
                                                    const std::wstring& directory = UlvoTest::StagedPluginDirectory())
{
    std::set<std::string> named;
    for (const Row& row : rows)
        named.insert(row.name);
    std::vector<std::string> fed;
    for (const auto& entry : RegisteredFilters(stems, directory))
        if (!named.count(entry.first) && entry.second.unfed.empty())
            fed.push_back(entry.first);
    return fed;
}

// The rows name every filter and control-flow filter the plug-ins of the stems register, each with
// the plug-ins that register it, and nothing else; with WithoutRow::FedByDefault a filter whose
// required inputs all have a default feeder needs no row. What fails is named: a filter that lacks
// a row (and the inputs that need one), a row of a filter that no plug-in registers, a row with
// other plug-ins than those that register its filter.
inline void ExpectRowsNameEveryFilterOf(const std::vector<std::wstring>& stems, const std::vector<Row>& rowList,
                                        WithoutRow withoutRow = WithoutRow::Named,
                                        const std::wstring& directory = UlvoTest::StagedPluginDirectory())
{
    const std::map<std::string, Registered> registered = RegisteredFilters(stems, directory);
    const auto names = [](const std::set<std::wstring>& plugins) {
        std::string text;
        for (const std::wstring& plugin : plugins)
            text += (text.empty() ? "" : ", ") + Ulvo::Platform::EncodeUtf8(plugin);
        return text;
    };
    std::string problems;
    std::set<std::string> rows;
    for (const Row& row : rowList)
    {
        if (!rows.insert(row.name).second)
            problems += row.name + " has two rows\n";
        const auto found = registered.find(row.name);
        if (found == registered.end())
            problems += row.name + " has a row, but no plug-in registers it\n";
        else if (found->second.plugins != row.plugins)
            problems += row.name + " has a row of " + names(row.plugins) + ", but " + names(found->second.plugins) +
                        " register it\n";
    }
    for (const auto& entry : registered)
    {
        if (rows.count(entry.first) || (withoutRow == WithoutRow::FedByDefault && entry.second.unfed.empty()))
            continue;
        problems += entry.first + " of " + names(entry.second.plugins) + " lacks a row";
        if (withoutRow == WithoutRow::FedByDefault)
        {
            std::string unfed;
            for (const std::string& input : entry.second.unfed)
                unfed += (unfed.empty() ? "" : ", ") + input;
            problems += ": nothing feeds " + unfed + " by default";
        }
        problems += "\n";
    }
    EXPECT_EQ("", problems);
}
} // namespace RoundTrip
