// The command-line run beside the editor's "Flow Graph" pane: one frame of the command is, pixel
// for pixel, what the pane's window shows after its first run of the same graph, and a frame
// further on what it shows after as many runs on the same clock: for the image-effects and
// deferred-shading samples and for a walk recorded in the recording study sample.
#include "Render/tests/RenderTestSupport.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Filter.h"
#include "Render/FrameClock.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Editor/tests/StudySamples/StudySampleFixture.h"
#include "Platform/X11GL.h"
#include "support/RecordingInstrumenter.h"
#include "support/WxTestApp.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_RenderBesidePaneEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace RenderTest;
using UlvoEditor::DiveDedavEditor::DivededavPanel;

// The command's default step.
constexpr double kPaneStep = 1.0 / 60.0;

class CommandBesidePane : public StudySample::StudySampleFixture
{
protected:
    // Opens the blueprint with the pane's "Load" tool as a user does (the configuration first in
    // the configuration's pane when one is named) while the pane's run is stopped, so that the test
    // runs each frame itself; the load reads the clock at frame 0, as the command's does.
    void OpenInPane(const std::string& blueprint, const std::string& configuration = "")
    {
        if (!m_pPanel)
            CreatePanel();
        Controller().SetExecutionStopped(true);
        m_Clock.SetFrame(0);
        m_ulNextFrame = 0;
        if (!configuration.empty())
            Configuration().LoadFromFile(Ulvo::Platform::WideFromPath(configuration));
        const int errors = ErrorRows();
        ASSERT_EQ(1u, UseFileTool(DivededavPanel::ID_LOAD, wxString::FromUTF8(blueprint)).size());
        ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        ASSERT_TRUE(Controller().IsExecutionStopped());
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            wxWindow* frame = dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent();
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(frame));
            frame->Raise();
        }
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_TRUE(Controller().ValidateForRun());
    }

    // Runs the pane's graph up to the frame (counted from 0), each run at its frame's time.
    void RunPaneTo(unsigned long frame)
    {
        for (; m_ulNextFrame <= frame; ++m_ulNextFrame)
        {
            m_Clock.SetFrame(m_ulNextFrame);
            const int errors = ErrorRows();
            Controller().ExecuteGraph();
            ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        }
    }

    Ulvo::RenderWindowWx& PaneWindow(const std::string& name)
    {
        return dynamic_cast<Ulvo::RenderWindowWx&>(*Configuration().FindRenderWindow(name));
    }

    // The command's picture of the window at the frame: the staged program on this display.
    Decoded CommandPicture(const std::string& blueprint, const std::string& configuration, const std::string& window,
                           unsigned long frame, const std::vector<std::string>& settings = {})
    {
        const fs::path out = m_Files.Root() / ("command-" + window + "-" + std::to_string(frame));
        std::vector<std::string> command = {StagedProgram(), blueprint, "--windows", window, "--output", out.string(),
                                            "--frames", std::to_string(frame + 1)};
        if (frame > 0)
            command.insert(command.end(), {"--every", std::to_string(frame)});
        if (!configuration.empty())
            command.insert(command.end(), {"--configuration", configuration});
        for (const std::string& setting : settings)
            command.insert(command.end(), {"--set", setting});
        const Outcome outcome = RunProgram(command, m_Files.Root());
        EXPECT_EQ(0, outcome.status) << outcome.err;
        const std::string digits = std::to_string(frame);
        return DecodePng(out / (window + "-" + digits + ".png"));
    }

    // The pane paints its window when the toolkit gets to it: waits until what the X server shows
    // there is the command's picture, pixel for pixel, and says where it is not.
    void ExpectPaneShows(const std::string& window, const Decoded& expected, const std::string& what)
    {
        ASSERT_GT(expected.width, 0) << what << ": the command wrote no picture";
        Ulvo::RenderWindowWx& shown = PaneWindow(window);
        shown.GetParent()->Raise();
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        const auto differing = [&] {
            if (!Ulvo::Platform::ReadWindowImage(shown.GetWindowHandle(), width, height, pixels) ||
                width != expected.width || height != expected.height)
                return -1;
            int count = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    count += pixels[size_t(y) * size_t(width) + size_t(x)] != expected.At(x, y) ? 1 : 0;
            return count;
        };
        if (UlvoTest::WaitFor([&] { return differing() == 0; }))
            return;
        const int count = differing();
        ADD_FAILURE() << what << ": the pane shows " << width << " x " << height << " pixels, " << count
                      << " of them other than the command's " << expected.width << " x " << expected.height;
    }

    // The key as the window gets it from the toolkit.
    void Key(const std::string& window, wxEventType type, int code)
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_uniChar = code;
        PaneWindow(window).GetEventHandler()->ProcessEvent(key);
    }

    std::shared_ptr<Ulvo::DiveDedav::Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        throw std::runtime_error("no filter " + type);
    }

    // A walk recorded in the recording study sample as the samples' guide tells: "Camera.Recording"
    // records the view as shipped at time 0, the camera moves forward with W held, the recorder
    // records there at time 1 and plays; saved with its configuration. Played from a load, the
    // view moves from the first pose at 0 s to the second at 1 s.
    std::string RecordWalk()
    {
        OpenInPane(Staged(L"RecordingBlueprint.xml"), Staged(L"Configurations/RecordingConfiguration.xml"));
        RunPaneTo(0);
        UlvoTest::RecordingInstrumenter recorder;
        FilterOfType("Camera.Recording")->Instrument(recorder);
        recorder.Row("Record").m_Callback();
        Key("Recording", wxEVT_KEY_DOWN, 'W');
        RunPaneTo(20);
        Key("Recording", wxEVT_KEY_UP, 'W');
        RunPaneTo(21);
        recorder.Set("Time", 1.0f);
        recorder.Row("Record").m_Callback();
        recorder.Row("Play").m_Callback();
        const std::string walk = (m_Files.Root() / "Walk.xml").string();
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString::FromUTF8(walk));
        EXPECT_EQ(walk, Panel().GetFileName().utf8_string());
        ProcessTool(DivededavPanel::ID_NEW);
        Configuration().Clear();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return walk;
    }

    UlvoRender::FrameClock m_Clock{kPaneStep};
    unsigned long m_ulNextFrame = 0;
};

TEST_F(CommandBesidePane, TheImageEffectsSamplesFirstFrameIsThePanes)
{
    const std::string sample = Staged(L"ImageEffects.xml");
    const Decoded effects = CommandPicture(sample, "", "Effects", 0);
    const Decoded difference = CommandPicture(sample, "", "Difference", 0);
    OpenInPane(sample);
    RunPaneTo(0);
    ExpectPaneShows("Effects", effects, "Effects");
    ExpectPaneShows("Difference", difference, "Difference");
}

// The frame rate written over the picture moves with the clock: after 30 frames of 1/60 s it
// reads another time than at the first.
TEST_F(CommandBesidePane, TheDeferredShadingSampleIsThePanesAtItsFirstFrameAndAtFrame30)
{
    const std::string sample = Staged(L"DeferredShading.xml");
    const Decoded first = CommandPicture(sample, "", "Deferred", 0);
    const Decoded later = CommandPicture(sample, "", "Deferred", 30);
    EXPECT_NE(first.rgb, later.rgb);
    OpenInPane(sample);
    RunPaneTo(0);
    ExpectPaneShows("Deferred", first, "frame 0");
    RunPaneTo(30);
    ExpectPaneShows("Deferred", later, "frame 30");
}

TEST_F(CommandBesidePane, ARecordedWalkIsThePanesAtItsFirstFrameAndHalfWayAtFrame30)
{
    const std::string walk = RecordWalk();
    const Decoded first = CommandPicture(walk, "", "Recording", 0);
    const Decoded halfWay = CommandPicture(walk, "", "Recording", 30);
    const Decoded arrived = CommandPicture(walk, "", "Recording", 60);
    EXPECT_NE(first.rgb, halfWay.rgb);
    EXPECT_NE(halfWay.rgb, arrived.rgb);
    OpenInPane(walk);
    RunPaneTo(0);
    ExpectPaneShows("Recording", first, "frame 0");
    RunPaneTo(30);
    ExpectPaneShows("Recording", halfWay, "frame 30");
}

// A setting of the command is what typing the same value into the filter's pane gives.
TEST_F(CommandBesidePane, ASettingGivesWhatTheSameEditInThePaneGives)
{
    const std::string sample = Staged(L"DeferredShading.xml");
    const Decoded shipped = CommandPicture(sample, "", "Deferred", 0);
    const Decoded set = CommandPicture(sample, "", "Deferred", 0, {"OpenGL.SSAO.Max occlusion distance=1"});
    EXPECT_NE(shipped.rgb, set.rgb);
    OpenInPane(sample);
    TypeIntoRow("OpenGL.SSAO", "Max occlusion distance", "1");
    RunPaneTo(0);
    ExpectPaneShows("Deferred", set, "the setting");
}
} // namespace

// --list names every filter of the graph by its title and type, and under it every member and
// every button of the filter's pane as the filter instruments them there (recorded here by the
// tests' own instrumenter), each once; the program runs nothing and writes no picture.
TEST_F(CommandBesidePane, TheListNamesEveryFilterWithTheMembersAndButtonsOfItsPane)
{
    const std::string sample = Staged(L"DeferredShading.xml");
    const fs::path out = m_Files.Root() / "listed";
    const Outcome listed = RunProgram({StagedProgram(), sample, "--list", "--output", out.string()}, m_Files.Root());
    ASSERT_EQ(0, listed.status) << listed.err;
    EXPECT_FALSE(fs::exists(out)) << "nothing ran";

    // The listing's blocks: a filter's line ("<id> \"<title>\" <type>"), then its indented lines.
    std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("  ", 0) != 0)
            blocks.push_back({line.substr(line.find(' ') + 1), {}});
        else if (!blocks.empty())
            blocks.back().second.push_back(line);
    }

    OpenInPane(sample);
    std::vector<std::shared_ptr<Ulvo::DiveDedav::ScopeItem>> items;
    for (const auto& entry : Controller().GetFilterMap())
        items.push_back(entry.first);
    for (const auto& entry : Controller().GetControlFlowFilterMap())
        items.push_back(entry.first);
    ASSERT_EQ(items.size(), blocks.size()) << listed.out;
    for (const std::shared_ptr<Ulvo::DiveDedav::ScopeItem>& item : items)
    {
        const auto* filter = dynamic_cast<const Ulvo::DiveDedav::Filter*>(item.get());
        const auto* loop = dynamic_cast<const Ulvo::DiveDedav::ControlFlowFilter*>(item.get());
        const std::string head = "\"" + item->GetName() + "\" " + (filter ? filter->GetTypeName() : loop->GetTypeName());
        UlvoTest::RecordingInstrumenter pane;
        item->Instrument(pane);
        std::vector<std::string> expected;
        for (const UlvoTest::InstrumentRow& row : pane.Rows())
        {
            if (row.m_bRemoved || row.m_sKind == "AddInfoText" || row.m_sKind == "AddLabel" ||
                row.m_sKind == "AddOpenButton" || row.m_sKind == "AddWindow")
                continue;
            expected.push_back((row.m_sKind == "AddCallback" ? "  action \"" : "  member \"") + row.m_sLabel + "\"");
        }
        const bool found = std::any_of(blocks.begin(), blocks.end(), [&](const auto& block) {
            if (block.first != head || block.second.size() != expected.size())
                return false;
            std::vector<std::string> named;
            for (const std::string& line : block.second)
                named.push_back(line.substr(0, line.find('"', line.find('"') + 1) + 1));
            std::vector<std::string> sortedNamed = named, sortedExpected = expected;
            std::sort(sortedNamed.begin(), sortedNamed.end());
            std::sort(sortedExpected.begin(), sortedExpected.end());
            return sortedNamed == sortedExpected;
        });
        EXPECT_TRUE(found) << head << " with " << ::testing::PrintToString(expected) << " is not listed:\n"
                           << listed.out;
    }
}
