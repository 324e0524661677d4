// The graph pane runs its graph when a run is due: a still graph runs once and then rests, each
// kind of change runs it again and lets it rest, a filter that says nothing about changing by
// itself runs in every frame, an exposed window shows its last picture without a run, and
// "Run every frame" keeps a still graph running and is kept in the editor's settings.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/MemberInstrumenter.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/RenderWindowMouseListener.h"
#include "GFXGraph/src/Commands.h"
#include "Platform/X11GL.h"
#include "support/GraphicsTestDoubles.h"

#include <wx/checkbox.h>
#include <wx/fileconf.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_RunDueEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;

// A filter whose outputs change only with its inputs and members, with one member and a pane
// button that changes nothing a save writes.
class StillFilter : public CanvasTest::PortFilter
{
public:
    StillFilter(Ulvo::Core& core, const std::string& name) : PortFilter(core, kFilterType, name, {"In?"}, {"Out"}) {}
    bool ChangesByItself() const override { return false; }
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddValue("Gain", &m_fGain, nullptr);
        instrumenter.AddCallback("Apply", [this] { ++m_iApplied; });
    }
    float m_fGain = 0.5f;
    int m_iApplied = 0;
};

// Listens to a render window's mouse as a camera controller does, and does nothing with it.
class IdleMouseListener : public Ulvo::GFX::RenderWindowMouseListener
{
};

class RunDue : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // The editor's settings go to a file of this test, not to the user's.
        m_sSettingsPath = m_Files.Write("settings.conf", "");
        delete wxConfigBase::Set(new wxFileConfig("UlvoEditorTest", wxEmptyString, m_sSettingsPath, wxEmptyString,
                                                  wxCONFIG_USE_LOCAL_FILE));
        CreatePanel();
        UseFileTool(DivededavPanel::ID_LOAD, WriteCheckerboardInOneFile(m_Files));
        wxSetWorkingDirectory(m_sWorkingDirectory);
        const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
        ASSERT_EQ(1u, windows.size());
        m_pWindow = dynamic_cast<Ulvo::RenderWindowWx*>(windows.front());
        ASSERT_NE(nullptr, m_pWindow);
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(m_pWindow->GetParent()));
        m_pFirst = AddStill("First", wxPoint(300, 40));
        m_pSecond = AddStill("Second", wxPoint(300, 200));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return ShowsBoard(); }));
        ASSERT_TRUE(WaitUntilRests());
    }

    void TearDown() override
    {
        PaneFixture::TearDown();
        delete wxConfigBase::Set(nullptr);
    }

    std::shared_ptr<StillFilter> AddStill(const std::string& name, const wxPoint& world)
    {
        auto filter = std::make_shared<StillFilter>(Core(), name);
        filter->CreatePorts();
        Controller().AddFilterAt(world, filter);
        return filter;
    }

    // Whether the render window shows the sample's board: white cells where column and row (from
    // the lower left) add up to an even number, black ones elsewhere, 4 by 4 over the window.
    bool ShowsBoard() const
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned long> rgb;
        if (!Ulvo::Platform::ReadWindowImage(m_pWindow->GetWindowHandle(), width, height, rgb) || width < 4 ||
            height < 4)
            return false;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const int x = column * width / 4 + width / 8;
                const int y = height - 1 - (row * height / 4 + height / 8);
                const unsigned long expected = (row + column) % 2 == 0 ? 0xFFFFFF : 0;
                if ((rgb[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) != expected)
                    return false;
            }
        return true;
    }

    // Whether the pane asks for no further run: what was due has run.
    bool Rests() { return !Controller().IsRunDue() && !Canvas().WaitsForNextRun(); }
    bool WaitUntilRests()
    {
        return UlvoTest::WaitFor([&] { return Rests(); });
    }

    // The graph's runs after the action, until the pane rests again.
    unsigned long RunsAfter(const std::function<void()>& action)
    {
        const unsigned long before = Controller().GetRunCount();
        action();
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetRunCount() > before; }));
        EXPECT_TRUE(WaitUntilRests());
        return Controller().GetRunCount() - before;
    }

    // The graph's runs in the main loop for the time, with no input.
    unsigned long RunsAtRest(unsigned milliseconds)
    {
        const unsigned long before = Controller().GetRunCount();
        UlvoTest::RunMainLoopFor(milliseconds);
        return Controller().GetRunCount() - before;
    }

    std::wstring m_sSettingsPath;
    UlvoTest::EventLog m_WindowLog;
    std::unique_ptr<UlvoTest::StubWindow> m_pStubWindow;
    Ulvo::RenderWindowWx* m_pWindow = nullptr;
    std::shared_ptr<StillFilter> m_pFirst;
    std::shared_ptr<StillFilter> m_pSecond;
};

TEST_F(RunDue, AStillGraphRestsAndEachKindOfChangeRunsItAgain)
{
    EXPECT_EQ(0u, RunsAtRest(300));
    EXPECT_FALSE(Canvas().WaitsForNextRun());

    Ulvo::DiveDedav::Blueprint& blueprint = *Controller().GetBlueprint();
    IdleMouseListener listener;
    struct Change
    {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"an edge added",
         [&] { ASSERT_TRUE(blueprint.Connect(m_pFirst->m_Source.front(), m_pSecond->m_Receiving.front())); }},
        {"an edge removed", [&] { blueprint.Disconnect(m_pFirst->m_Source.front(), m_pSecond->m_Receiving.front()); }},
        {"a filter added", [&] { AddStill("Third", wxPoint(300, 360)); }},
        {"a filter removed", [&] { blueprint.RemoveFilter(m_pSecond); }},
        {"a command", [&] { Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), "Float.Const", wxPoint(500, 40))); }},
        {"an undo", [&] { Controller().Undo(); }},
        {"a redo", [&] { Controller().Redo(); }},
        {"a member set",
         [&] {
             // The stored forms, as the pane's edit gives them.
             Ulvo::MemberInstrumenter members(*m_pFirst);
             const Ulvo::MemberInstrumenter::Member& gain = *members.FindMember("Gain");
             const std::string before = Ulvo::MemberInstrumenter::GetStoredValue(gain);
             const std::string after = members.StoredFromText(gain, "0.75");
             Controller().ExecuteCommand(std::make_unique<CommandEditParameter>(
                 Controller(), m_pFirst, "Gain", before, after, MemberValues{{"Gain", before}},
                 MemberValues{{"Gain", after}}, BlueprintController::RemovedEdges()));
             EXPECT_EQ(0.75f, m_pFirst->m_fGain);
         }},
        {"a render window added to the configuration",
         [&] {
             m_pStubWindow = std::make_unique<UlvoTest::StubWindow>(m_WindowLog, UlvoTest::MakeDesc(L"Stub"));
             Configuration().AddRenderWindow(m_pStubWindow.get());
         }},
        {"a render window closed", [&] { m_pStubWindow->Destroy(); }},
        {"a render window resized", [&] { m_pWindow->GetParent()->SetClientSize(wxSize(80, 80)); }},
        {"a click in a render window",
         [&] {
             m_pWindow->AddMouseListener(&listener);
             ClickAt(m_pWindow->GetScreenRect().GetPosition() + wxPoint(10, 10));
             m_pWindow->RemoveMouseListener(&listener);
         }},
        {"Stop and Start", [&] {
             Controller().SetExecutionStopped(true);
             Controller().SetExecutionStopped(false);
         }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        EXPECT_LE(1u, RunsAfter(change.make));
        EXPECT_EQ(0u, RunsAtRest(200));
    }
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ShowsBoard(); }));
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(RunDue, APaneButtonRunsTheGraphAgain)
{
    FilterController& filter = *Controller().GetFilterMap().at(m_pFirst).second;
    const FilterView& view = *Controller().GetFilterMap().at(m_pFirst).first;
    const wxRect title = view.GetHeaderBox()->GetWorldRect();
    const wxPoint screen =
        Canvas().ClientToScreen(Style().ToScreen(wxPoint(title.x + title.width / 2, title.y + title.height / 2)));
    wxUIActionSimulator simulator;
    simulator.MouseMove(screen);
    UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }, 1000);
    simulator.MouseDblClick();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return filter.GetParameterPane() != nullptr; }));
    wxWindow* pane = filter.GetParameterPane();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pane->IsShownOnScreen(); }));
    wxWindow* apply = wxWindow::FindWindowByLabel("Apply", pane);
    ASSERT_NE(nullptr, apply);
    ASSERT_TRUE(WaitUntilRests());

    EXPECT_LE(1u, RunsAfter([&] { ClickWindow(apply); }));
    EXPECT_EQ(1, m_pFirst->m_iApplied);
    EXPECT_EQ(0u, RunsAtRest(200));
}

// A plug-in filter written before filters said whether they change by themselves: the pane runs a
// graph that holds it in every frame, as it ran every graph, and rests once it is gone.
TEST_F(RunDue, AFilterThatSaysNothingRunsInEveryFrame)
{
    auto silent = std::make_shared<CanvasTest::PortFilter>(Core(), kFilterType, "Silent", std::vector<std::string>{"In?"},
                                                           std::vector<std::string>{"Out"});
    silent->CreatePorts();
    Controller().AddFilterAt(wxPoint(500, 200), silent);
    const unsigned long runs = Controller().GetRunCount();
    EXPECT_TRUE(UlvoTest::RunMainLoopUntil([&] { return Controller().GetRunCount() >= runs + 5; }, 10000));
    EXPECT_TRUE(Canvas().WaitsForNextRun());

    Controller().GetBlueprint()->RemoveFilter(silent);
    EXPECT_TRUE(WaitUntilRests());
    EXPECT_EQ(0u, RunsAtRest(200));
}

// Covered by another window and uncovered again, the render window shows the board again from the
// picture the graph last delivered: the graph does not run for it. The cover is a bare window of
// the server, and the main loop turns only for what the program asks.
TEST_F(RunDue, AnExposedWindowShowsItsLastPictureWithoutARun)
{
    const unsigned long runs = Controller().GetRunCount();
    const wxRect area = m_pWindow->GetScreenRect();
    const Ulvo::Platform::NativeWindow cover = Ulvo::Platform::CreateChildWindow(
        0, Ulvo::Platform::GetDefaultWindowConfig(), area.x, area.y, area.width, area.height);
    ASSERT_NE(0u, cover);
    ASSERT_TRUE(UlvoTest::RunMainLoopUntil(
        [&] {
            Ulvo::Platform::DrawWindowText(cover, 0, 0, "", 0x0000FF, 0x0000FF);
            return !ShowsBoard();
        },
        10000));
    Ulvo::Platform::DestroyNativeWindow(cover);

    EXPECT_TRUE(UlvoTest::RunMainLoopUntil([&] { return ShowsBoard(); }, 10000));
    EXPECT_EQ(runs, Controller().GetRunCount());
}

// Checked, the box runs the still graph in every frame; unchecked, the graph rests again. The
// choice is written to the editor's settings, and a pane made afterwards starts with it.
TEST_F(RunDue, RunEveryFrameKeepsTheGraphRunningAndIsKeptInTheSettings)
{
    wxCheckBox& box = *Panel().GetRunEveryFrameBox();
    ASSERT_EQ("Run every frame", box.GetLabel());
    EXPECT_FALSE(box.GetValue());

    ClickWindow(&box);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return box.GetValue(); }));
    EXPECT_TRUE(Controller().IsRunEveryFrame());
    const unsigned long runs = Controller().GetRunCount();
    EXPECT_TRUE(UlvoTest::RunMainLoopUntil([&] { return Controller().GetRunCount() >= runs + 5; }, 10000));
    EXPECT_TRUE(wxConfigBase::Get()->ReadBool("/Graph/RunEveryFrame", false));
    EXPECT_NE(std::string::npos, ReadFile(m_sSettingsPath).find("RunEveryFrame=1"));

    PaneFrame* other = new PaneFrame();
    DivededavPanel* otherPanel = nullptr;
    {
        UlvoTest::FileDialogAnswers answers({wxString()});
        otherPanel = other->CreatePanel(Core());
    }
    EXPECT_TRUE(otherPanel->GetRunEveryFrameBox()->GetValue());
    EXPECT_TRUE(otherPanel->GetController()->IsRunEveryFrame());
    other->Destroy();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(other); }));

    ClickWindow(&box);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !box.GetValue(); }));
    EXPECT_TRUE(WaitUntilRests());
    EXPECT_EQ(0u, RunsAtRest(200));
    EXPECT_FALSE(wxConfigBase::Get()->ReadBool("/Graph/RunEveryFrame", true));
}
} // namespace
