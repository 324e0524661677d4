// Live shaders in the graph pane, as a user works with them: a full-screen pass of the running graph
// whose shader file is saved in a temporary content root draws the new picture within two runs of
// the watcher's event, keeping its edges; a broken file is one error row naming the file and line
// (an included one too) and a marked box while the old picture stays, and once mended the row turns
// past and the mark goes; "Reload Shaders" builds without any file event; the watch covers the
// folders of the files in use and goes with the last program.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/LiveShaderFilters.h"
#include "support/WxTestApp.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Edge.h"
#include "GFXGraph/src/FilterView.h"
#include "GFXGraph/src/PortView.h"
#include "GFXGraph/src/ShaderReloader.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Shaders/ShaderParser.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_LiveShadersEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;
using UlvoEditor::DiveDedavEditor::ShaderReloader;
using UlvoTest::LiveExpected;
using UlvoTest::LiveFragment;
using UlvoTest::LiveTarget;
using UlvoTest::LiveTexel;
using UlvoTest::LiveValue;

const std::string LiveLevel = UlvoTest::LiveUniform("Level");

// How a user's editor saves a file.
enum class Saving
{
    InPlace, // the file written over
    Renamed // a new file written beside it and renamed over it
};

class LiveShaders : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        m_Loop.emplace();
        UlvoTest::RegisterLiveShaderFilters(Core());
        m_sPreviousRoot = Ulvo::OpenGL::SetContentRoot(Ulvo::Platform::WideFromPath(m_Shaders.Root()));
        m_Shaders.Write("Live/Pass.vert", UlvoTest::StripVertexShader());
        // The checkerboard sample's device, context and window.
        TiXmlDocument document;
        document.Parse(ReadFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml")).c_str());
        ASSERT_FALSE(document.Error());
        Configuration().Load(document);
        ASSERT_EQ(1u, Configuration().GetContexts().size());
        CreatePanel();
    }
    void TearDown() override
    {
        m_Passes.clear();
        PaneFixture::TearDown();
        m_Loop.reset();
        Ulvo::OpenGL::SetContentRoot(m_sPreviousRoot);
    }

    ShaderReloader& Reloader() { return Panel().GetShaderReloader(); }

    // A pass ("A", "B" or "C") on the canvas with its target and a value on each named input.
    struct Pass
    {
        std::shared_ptr<Filter> pass;
        std::shared_ptr<LiveTarget> target;
        std::vector<std::shared_ptr<LiveValue>> values;
    };
    Pass& AddPass(const std::string& letter, const std::vector<std::string>& inputs)
    {
        const int row = 40 + 160 * static_cast<int>(m_Passes.size());
        Pass made;
        made.target = std::dynamic_pointer_cast<LiveTarget>(Controller().CreateFilterAt("Test.LiveTarget", {40, row}));
        made.pass = Controller().CreateFilterAt("Test.LivePass" + letter, {300, row});
        EXPECT_TRUE(made.target && made.pass);
        if (made.target && made.pass)
        {
            EXPECT_TRUE(Controller().ConnectIfPossible(made.target->hOut, PortNamed(*made.pass, "Target Texture")));
        }
        for (const std::string& input : inputs)
        {
            made.values.push_back(
                std::dynamic_pointer_cast<LiveValue>(Controller().CreateFilterAt("Test.LiveValue", {40, row + 80})));
            EXPECT_TRUE(Controller().ConnectIfPossible(made.values.back()->hOut, PortNamed(*made.pass, input)));
        }
        m_Passes.push_back(made);
        return m_Passes.back();
    }

    static PortHandle<Port> PortNamed(const Filter& filter, const std::string& name)
    {
        for (const auto& handle : filter.GetPortHandles())
            if (handle->GetName() == name)
                return handle;
        ADD_FAILURE() << "no port " << name;
        return PortHandle<Port>();
    }

    // The graph's edges as the ports they join.
    std::set<std::pair<const Port*, const Port*>> Edges()
    {
        std::set<std::pair<const Port*, const Port*>> edges;
        for (const auto& edge : Controller().GetBlueprint()->GetEdges())
            edges.emplace(edge->GetSource().operator->(), edge->GetDestination().operator->());
        return edges;
    }

    // Saves the shader file as a user's editor does.
    void SaveShader(const std::string& file, const std::string& text, Saving saving = Saving::Renamed)
    {
        const std::filesystem::path path = m_Shaders.Root() / file;
        if (saving == Saving::InPlace)
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            return;
        }
        const std::filesystem::path written = path.string() + ".saving";
        std::ofstream(written, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::rename(written, path);
    }

    // Saves the file and waits for the watcher's event of it; the run count then.
    unsigned long SaveAndAwaitEvent(const std::string& file, const std::string& text, Saving saving = Saving::Renamed)
    {
        const unsigned long events = Reloader().GetFileEvents();
        SaveShader(file, text, saving);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return Reloader().GetFileEvents() > events; }));
        return Controller().GetRunCount();
    }

    // Lets the graph run the given number of times more than it had at the count.
    bool AwaitRuns(unsigned long from, unsigned long runs)
    {
        return UlvoTest::WaitFor([&] { return Controller().GetRunCount() >= from + runs; });
    }

    std::string Canonical(const std::string& file)
    {
        return Ulvo::Platform::EncodeUtf8(
            Ulvo::Platform::CanonicalPath(Ulvo::Platform::WideFromPath(m_Shaders.Root() / file)));
    }
    static std::string Canonical(const wxString& path)
    {
        return Ulvo::Platform::EncodeUtf8(Ulvo::Platform::CanonicalPath(path.ToStdWstring()));
    }

    // The colour of the canvas's pixel on the screen at the world point.
    wxColour CanvasPixel(const wxPoint& world, const std::string& screenshot)
    {
        // Above the render window, which opens near the screen's top-left corner.
        m_pFrame->Raise();
        Canvas().Refresh();
        Canvas().Update();
        UlvoTest::ProcessPending();
        const wxImage screen = UlvoTest::TakeScreenshot(screenshot);
        const wxPoint at = Canvas().ClientToScreen(Style().ToScreen(world));
        if (!screen.IsOk() || !wxRect(0, 0, screen.GetWidth(), screen.GetHeight()).Contains(at))
            return wxColour();
        return wxColour(screen.GetRed(at.x, at.y), screen.GetGreen(at.x, at.y), screen.GetBlue(at.x, at.y));
    }
    // Whether the filter's box is outlined in red on the screen (left in the screenshot of that name).
    bool ShowsMark(const std::shared_ptr<Filter>& filter, const std::string& screenshot)
    {
        const wxRect bounds = Controller().GetFilterMap().at(filter).first->GetWorldBounds();
        const wxColour shown = CanvasPixel(bounds.GetTopLeft(), screenshot);
        return shown.Red() > 200 && shown.Green() < 60 && shown.Blue() < 60;
    }

    // The editor's main loop, which runs while a user edits shaders.
    std::optional<UlvoTest::ActiveEventLoop> m_Loop;
    UlvoTest::TestFiles m_Shaders{"ulvo-live-shaders"};
    std::wstring m_sPreviousRoot;
    std::vector<Pass> m_Passes;
};

TEST_F(LiveShaders, ASavedShaderDrawsWithinTwoRunsOfItsFileEventAndKeepsTheEdges)
{
    m_Shaders.Write("Live/A.frag", LiveFragment(LiveLevel, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {"Level"});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));
    EXPECT_EQ(std::vector<std::wstring>({Ulvo::Platform::CanonicalPath(Ulvo::Platform::WideFromPath(m_Shaders.Root() / "Live"))}),
              Reloader().GetWatchedFolders());
    const auto edges = Edges();

    const struct
    {
        const char* name;
        Saving saving;
        float green;
    } cases[] = {{"written in place", Saving::InPlace, 0.8f}, {"renamed over the file", Saving::Renamed, 0.2f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string colour = "vec4(Level, " + std::to_string(c.green) + ", 0.6, 1.0)";
        const unsigned long runs = SaveAndAwaitEvent("Live/A.frag", LiveFragment(LiveLevel, colour), c.saving);
        ASSERT_TRUE(AwaitRuns(runs, 2));
        EXPECT_TRUE(pass.target->Shows(LiveExpected(0.2f, c.green, 0.6f)));
        EXPECT_EQ(edges, Edges());
    }
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(LiveShaders, APortThatComesShowsOnTheCanvasAtOnceAndOneThatGoesKeepsItsEdge)
{
    m_Shaders.Write("Live/A.frag", LiveFragment(LiveLevel, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {"Level"});
    const UlvoEditor::DiveDedavEditor::FilterView& view = *Controller().GetFilterMap().at(pass.pass).first;
    auto shownPorts = [&view] {
        std::vector<std::string> names;
        for (const auto& port : view.GetParameterBox()->GetReceivingPortViews())
            names.push_back(port->GetHandle()->GetName());
        return names;
    };
    EXPECT_EQ(std::vector<std::string>({"Target Texture", "Level"}), shownPorts());

    const std::string both = UlvoTest::LiveUniform("Level") + UlvoTest::LiveUniform("Gain");
    SaveAndAwaitEvent("Live/A.frag", LiveFragment(both, "vec4(Level, Gain, 0.6, 1.0)"));
    EXPECT_TRUE(UlvoTest::WaitFor(
        [&] { return shownPorts() == std::vector<std::string>({"Target Texture", "Level", "Gain"}); }));

    // "Level" goes from the file: its port and its edge stay, the port optional.
    const auto edges = Edges();
    const PortHandle<Port> level = PortNamed(*pass.pass, "Level");
    const unsigned long runs =
        SaveAndAwaitEvent("Live/A.frag", LiveFragment(UlvoTest::LiveUniform("Gain"), "vec4(0.2, Gain, 0.6, 1.0)"));
    ASSERT_TRUE(AwaitRuns(runs, 2));
    EXPECT_TRUE(level->IsOptional());
    EXPECT_EQ(edges, Edges());
    EXPECT_EQ(std::vector<std::string>({"Target Texture", "Level", "Gain"}), shownPorts());
}

// The new file still declares and annotates "Level" but no longer reads it, so the compiler removes
// it: the new picture shows, the port and its edge stay, and no row is added.
TEST_F(LiveShaders, AnInputTheNewFileNoLongerReadsKeepsItsEdgeAndTheNewPictureShows)
{
    m_Shaders.Write("Live/A.frag", LiveFragment(LiveLevel, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {"Level"});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));
    const auto edges = Edges();
    const int rows = ErrorRows();

    const unsigned long runs = SaveAndAwaitEvent("Live/A.frag", LiveFragment(LiveLevel, "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_TRUE(AwaitRuns(runs, 2));
    EXPECT_TRUE(pass.target->Shows(LiveExpected(0.8f, 0.4f, 0.6f)));
    EXPECT_EQ(edges, Edges());
    EXPECT_FALSE(Reloader().IsMarked(*pass.pass));
    EXPECT_FALSE(Controller().IsExecutionStopped());
    EXPECT_EQ(rows, ErrorRows()) << ::testing::PrintToString(ErrorRowsFrom(rows));
}

TEST_F(LiveShaders, ABrokenShaderIsOneRowAndAMarkedBoxUntilItBuildsAgain)
{
    const std::string common = "vec4 Shade()\n{\n    return vec4(0.2, 0.4, 0.6, 1.0);\n}\n";
    m_Shaders.Write("Live/Common.glsl", common);
    const std::string includer = LiveFragment("#include \"Common.glsl\"\n", "Shade()");
    m_Shaders.Write("Live/A.frag", includer);
    const Pass& pass = AddPass("A", {});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));
    EXPECT_FALSE(ShowsMark(pass.pass, "LiveShadersBuilt"));

    // Each case breaks a file while the picture is the one before, then mends it to another.
    const std::string swapped = LiveFragment("#include \"Common.glsl\"\n", "Shade().bgra");
    const struct
    {
        const char* name;
        std::string file;
        std::string broken;
        std::string mended;
        LiveTexel before;
        LiveTexel after;
    } cases[] = {
        {"the edited file", "Live/A.frag", LiveFragment("#include \"Common.glsl\"\n", "Shade() * vec4(NoSuchValue)"),
         swapped, LiveExpected(0.2f, 0.4f, 0.6f), LiveExpected(0.6f, 0.4f, 0.2f)},
        {"an included file", "Live/Common.glsl", "vec4 Shade()\n{\n    return vec4(0.2, NoSuchValue, 0.6, 1.0);\n}\n",
         "vec4 Shade()\n{\n    return vec4(0.8, 0.4, 0.2, 1.0);\n}\n", LiveExpected(0.6f, 0.4f, 0.2f),
         LiveExpected(0.2f, 0.4f, 0.8f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int rows = ErrorRows();
        const unsigned long runs = SaveAndAwaitEvent(c.file, c.broken);
        ASSERT_TRUE(AwaitRuns(runs, 3));
        ASSERT_EQ(rows + 1, ErrorRows());
        UlvoEditor::ErrorListCtrl& list = *m_pFrame->Info().GetErrorListCtrl();
        EXPECT_NE(std::string::npos, ErrorRow(rows).find("NoSuchValue")) << ErrorRow(rows);
        EXPECT_EQ(Canonical(c.file), Canonical(list.GetTextValue(rows, 2)));
        EXPECT_EQ(std::to_string(UlvoTest::LiveLineOf(c.broken, "NoSuchValue")), list.GetTextValue(rows, 3).utf8_string());
        EXPECT_FALSE(ErrorRowIsPast(rows));
        EXPECT_TRUE(Reloader().IsMarked(*pass.pass));
        EXPECT_TRUE(ShowsMark(pass.pass, "LiveShadersFailed"));
        EXPECT_TRUE(pass.target->Shows(c.before));

        const unsigned long mended = SaveAndAwaitEvent(c.file, c.mended);
        ASSERT_TRUE(AwaitRuns(mended, 2));
        EXPECT_TRUE(pass.target->Shows(c.after));
        EXPECT_TRUE(ErrorRowIsPast(rows));
        EXPECT_EQ(rows + 1, ErrorRows());
        EXPECT_FALSE(Reloader().IsMarked(*pass.pass));
        EXPECT_FALSE(ShowsMark(pass.pass, "LiveShadersMended"));
    }
}

// The staged tree links each shader to the repository's file: a row names the file the link leads
// to, with the line of the first error and that error as its text; the driver's whole log comes with
// the row's whole text.
TEST_F(LiveShaders, ARowNamesTheLinkedFileAndShowsTheFirstErrorWithTheWholeLogBehindIt)
{
    const std::string working = LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)");
    m_Shaders.Write("Repository/A.frag", working);
    std::filesystem::create_symlink(m_Shaders.Root() / "Repository/A.frag", m_Shaders.Root() / "Live/A.frag");
    const Pass& pass = AddPass("A", {});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));

    const int rows = ErrorRows();
    const std::string broken = LiveFragment("", "vec4(FirstMissing) + vec4(SecondMissing)");
    const unsigned long runs = SaveAndAwaitEvent("Repository/A.frag", broken, Saving::InPlace);
    ASSERT_TRUE(AwaitRuns(runs, 2));
    ASSERT_EQ(rows + 1, ErrorRows());
    UlvoEditor::ErrorListCtrl& list = *m_pFrame->Info().GetErrorListCtrl();
    EXPECT_EQ(Canonical(std::string("Repository/A.frag")), list.GetTextValue(rows, 2).utf8_string());
    EXPECT_EQ(std::to_string(UlvoTest::LiveLineOf(broken, "FirstMissing")), list.GetTextValue(rows, 3).utf8_string());
    const std::string shown = ErrorRow(rows);
    EXPECT_NE(std::string::npos, shown.find("FirstMissing")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("SecondMissing")) << shown;
    EXPECT_EQ(std::string::npos, shown.find('\n')) << shown;
    const std::string whole = list.GetRowText(static_cast<unsigned>(rows)).utf8_string();
    EXPECT_NE(std::string::npos, whole.find("SecondMissing")) << whole;
}

// A file far larger than any shader (a log saved under its name, say) is refused before it is read:
// a row names it, without a line, the old picture stays, and the editor goes on at once.
TEST_F(LiveShaders, AShaderFileLargerThanAnyShaderIsARowNamingIt)
{
    m_Shaders.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));

    const int rows = ErrorRows();
    std::string huge = LiveFragment("", "vec4(0.8, 0.4, 0.6, 1.0)");
    huge.resize(2 * Ulvo::OpenGL::ShaderParser::MaxFileBytes, '\n');
    const unsigned long runs = SaveAndAwaitEvent("Live/A.frag", huge);
    ASSERT_TRUE(AwaitRuns(runs, 2));
    ASSERT_EQ(rows + 1, ErrorRows());
    const std::string shown = ErrorRow(rows);
    EXPECT_NE(std::string::npos, shown.find("A.frag holds " + std::to_string(huge.size()) + " bytes")) << shown;
    EXPECT_EQ("", m_pFrame->Info().GetErrorListCtrl()->GetTextValue(rows, 3).utf8_string());
    EXPECT_TRUE(Reloader().IsMarked(*pass.pass));
    EXPECT_TRUE(pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)));
}

TEST_F(LiveShaders, TheRowOfAFileStillBrokenStandsWhileAnotherIsMended)
{
    m_Shaders.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    m_Shaders.Write("Live/B.frag", LiveFragment("", "vec4(0.6, 0.4, 0.2, 1.0)"));
    const std::shared_ptr<Filter> a = AddPass("A", {}).pass;
    const std::shared_ptr<Filter> b = AddPass("B", {}).pass;
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_Passes[1].target->Shows(LiveExpected(0.6f, 0.4f, 0.2f)); }));

    const int rows = ErrorRows();
    SaveAndAwaitEvent("Live/A.frag", LiveFragment("", "vec4(NoSuchValue)"));
    SaveAndAwaitEvent("Live/B.frag", LiveFragment("", "vec4(NoSuchValue)"));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == rows + 2 && Reloader().IsMarked(*b); }));
    UlvoEditor::ErrorListCtrl& list = *m_pFrame->Info().GetErrorListCtrl();
    const int rowOfB = Canonical(list.GetTextValue(rows, 2)) == Canonical(std::string("Live/B.frag")) ? rows : rows + 1;

    // A mended, B's row stands and B stays marked.
    const unsigned long runs = SaveAndAwaitEvent("Live/A.frag", LiveFragment("", "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_TRUE(AwaitRuns(runs, 2));
    EXPECT_TRUE(ErrorRowIsPast(rowOfB == rows ? rows + 1 : rows));
    EXPECT_FALSE(ErrorRowIsPast(rowOfB));
    EXPECT_FALSE(Reloader().IsMarked(*a));
    EXPECT_TRUE(Reloader().IsMarked(*b));
    EXPECT_TRUE(m_Passes[0].target->Shows(LiveExpected(0.8f, 0.4f, 0.6f)));
    EXPECT_TRUE(m_Passes[1].target->Shows(LiveExpected(0.6f, 0.4f, 0.2f)));
}

TEST_F(LiveShaders, ReloadShadersBuildsEveryProgramWithoutAFileEvent)
{
    m_Shaders.Write("Live/A.frag", LiveFragment(LiveLevel, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {"Level"});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)); }));

    // Unwatched, a saved file changes nothing.
    Reloader().SetWatching(false);
    EXPECT_TRUE(Reloader().GetWatchedFolders().empty());
    EXPECT_FALSE(Reloader().HasWatcher());
    const unsigned long events = Reloader().GetFileEvents();
    SaveShader("Live/A.frag", LiveFragment(LiveLevel, "vec4(Level, 0.8, 0.6, 1.0)"));
    ASSERT_TRUE(AwaitRuns(Controller().GetRunCount(), 3));
    EXPECT_EQ(events, Reloader().GetFileEvents());
    EXPECT_TRUE(pass.target->Shows(LiveExpected(0.2f, 0.4f, 0.6f)));

    // What "Reload Shaders" (F5) does.
    Panel().ReloadShaders();
    ASSERT_TRUE(AwaitRuns(Controller().GetRunCount(), 1));
    EXPECT_TRUE(pass.target->Shows(LiveExpected(0.2f, 0.8f, 0.6f)));
    EXPECT_EQ(events, Reloader().GetFileEvents());

    Reloader().SetWatching(true);
    EXPECT_EQ(1u, Reloader().GetWatchedFolders().size());
}

// Files that programs read before the editor's event loop runs (a graph opened at start-up) are
// watched once the loop runs: the watcher is made in the loop, not in one made up for the moment.
TEST_F(LiveShaders, TheWatcherIsMadeOnceTheEventLoopRuns)
{
    m_Loop.reset();
    m_Shaders.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    const Pass& pass = AddPass("A", {});
    EXPECT_FALSE(Reloader().HasWatcher());
    EXPECT_TRUE(Reloader().GetWatchedFolders().empty());

    // The loop runs until the watcher is there, or for ten seconds at most.
    wxGUIEventLoop loop;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (Reloader().HasWatcher() || std::chrono::steady_clock::now() > deadline)
            loop.Exit();
    });
    look.Start(5);
    loop.Run();
    look.Stop();
    ASSERT_TRUE(Reloader().HasWatcher());
    EXPECT_EQ(1u, Reloader().GetWatchedFolders().size());

    const unsigned long runs = SaveAndAwaitEvent("Live/A.frag", LiveFragment("", "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_TRUE(AwaitRuns(runs, 2));
    EXPECT_TRUE(pass.target->Shows(LiveExpected(0.8f, 0.4f, 0.6f)));
}

TEST_F(LiveShaders, TheWatchCoversTheFoldersInUseAndGoesWithTheLastProgram)
{
    m_Shaders.Write("Shared/Common.glsl", "vec4 Shade() { return vec4(0.2, 0.4, 0.6, 1.0); }\n");
    m_Shaders.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    m_Shaders.Write("Live/B.frag", LiveFragment("#include \"../Shared/Common.glsl\"\n", "Shade()"));
    AddPass("A", {});
    std::shared_ptr<Filter> b = AddPass("B", {}).pass;
    const std::wstring live = Ulvo::Platform::CanonicalPath(Ulvo::Platform::WideFromPath(m_Shaders.Root() / "Live"));
    const std::wstring shared = Ulvo::Platform::CanonicalPath(Ulvo::Platform::WideFromPath(m_Shaders.Root() / "Shared"));
    EXPECT_TRUE(UlvoTest::WaitFor(
        [&] { return Reloader().GetWatchedFolders() == std::vector<std::wstring>({live, shared}); }));

    // A file beside them that no program reads is no event.
    const unsigned long events = Reloader().GetFileEvents();
    m_Shaders.Write("Live/Unused.frag", "");
    ASSERT_TRUE(AwaitRuns(Controller().GetRunCount(), 2));
    EXPECT_EQ(events, Reloader().GetFileEvents());

    // B goes (with the commands that could bring it back): its include's folder is watched no more.
    Controller().GetBlueprint()->DisconnectPort(PortNamed(*b, "Target Texture"));
    Controller().RemoveFilter(b);
    m_Passes[1].pass.reset();
    b.reset();
    Controller().ClearCommands();
    // The filter goes once nothing holds it: the run's order of the graph before the edit, too.
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Reloader().GetWatchedFolders() == std::vector<std::wstring>({live}); }));
    EXPECT_TRUE(Reloader().HasWatcher());

    // The last program gone, the watcher goes.
    m_Passes.clear();
    Controller().NewGraph();
    Controller().ClearCommands();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !Reloader().HasWatcher(); }));
    EXPECT_TRUE(Reloader().GetWatchedFolders().empty());
}
} // namespace
