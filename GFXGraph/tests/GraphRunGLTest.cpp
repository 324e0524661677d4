// The continuous graph run of the graph pane: once per idle event, stopped by a failing run
// and started again by the pane's button, validation errors reported once per change, the
// canvas's keys typed by the input simulator, and the sample graph drawing its checkerboard.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "Engine/RenderWindowHandler.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "GFXGraph/src/BaseCommand.h"
#include "DiveDedav/RunWatchdog.h"
#include "support/Sanitizers.h"

#include <gtest/gtest-spi.h>
#include <tinyxml.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_GraphRunEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;
using Shown = UlvoTest::ModalDialogRecorder::Shown;

// Counts its runs; throws in every run while a failure is set. Its input is optional unless
// asked otherwise, so an unconnected filter is no validation error.
class RunCounter : public CanvasTest::PortFilter
{
public:
    RunCounter(Ulvo::Core& core, const std::string& name, std::vector<std::string> receiving = {"In?"})
        : PortFilter(core, "Test.Run.Counter", name, std::move(receiving), {"Out"})
    {
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter& /*executer*/) override
    {
        ++m_iRuns;
        if (m_Failure)
            m_Failure();
    }
    int m_iRuns = 0;
    std::function<void()> m_Failure;
};

// What the editor did in a stretch of its main loop with no input: the graph's runs and the
// idle events that reached the canvas.
struct RestRecord
{
    unsigned long runs = 0;
    int idleEvents = 0;
};

class GraphRun : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        CreatePanel();
        // Counts the idle events the canvas gets; the canvas's own idle handler runs after.
        Canvas().Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            ++m_iIdleEvents;
            event.Skip();
        });
        Canvas().Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            ++m_iKeysUp;
            event.Skip();
        });
    }

    std::shared_ptr<RunCounter> AddCounter(const std::string& name, const wxPoint& world,
                                           std::vector<std::string> receiving = {"In?"})
    {
        auto filter = std::make_shared<RunCounter>(Core(), name, std::move(receiving));
        filter->CreatePorts();
        Controller().AddFilterAt(world, filter);
        return filter;
    }

    // Lets the canvas get this many more idle events.
    void PassIdleEvents(int count)
    {
        const int until = m_iIdleEvents + count;
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iIdleEvents >= until; }));
    }

    // Types the key on the focused canvas and waits until the canvas has seen it released.
    void Type(int key, int modifiers = wxMOD_NONE)
    {
        Canvas().SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
        const int before = m_iKeysUp;
        wxUIActionSimulator().Char(key, modifiers);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iKeysUp > before; }));
    }

    static std::vector<Shown> Boxes(const UlvoTest::ModalDialogRecorder& dialogs)
    {
        std::vector<Shown> boxes;
        for (const Shown& shown : dialogs.GetShown())
            if (shown.isMessageBox)
                boxes.push_back(shown);
        return boxes;
    }

    // The text of each error row from the first one on, counted by text.
    int RowsWith(const std::string& text, int first = 0)
    {
        int count = 0;
        for (const std::string& row : ErrorRowsFrom(first))
            count += row == text ? 1 : 0;
        return count;
    }

    wxButton& StartStop() { return *Panel().GetStartStopButton(); }

    // The editor's main loop for the time with no input at all (RunMainLoopFor).
    RestRecord RestWithoutInput(unsigned milliseconds)
    {
        const unsigned long runs = Controller().GetRunCount();
        const int idle = m_iIdleEvents;
        UlvoTest::RunMainLoopFor(milliseconds);
        return {Controller().GetRunCount() - runs, m_iIdleEvents - idle};
    }

    // The watchdog's limit for the runs of this test; the previous one comes back after it.
    void ShortenRunLimit(std::chrono::milliseconds limit)
    {
        const std::chrono::milliseconds previous = Ulvo::DiveDedav::RunWatchdog::SetLimit(limit);
        if (!m_PreviousLimit)
            m_PreviousLimit = previous;
    }
    void TearDown() override
    {
        if (m_PreviousLimit)
            Ulvo::DiveDedav::RunWatchdog::SetLimit(*m_PreviousLimit);
        PaneFixture::TearDown();
    }

    // A loop that never ends, as a mistyped file makes one: the control-flow sample with its loop
    // step 0, loaded while the run is stopped.
    void LoadEndlessLoop()
    {
        std::string text = ReadFile(SamplePath(L"ControlFlowBlueprint.xml"));
        const std::string step = "<CurrentValue value=\"1\" />";
        ASSERT_NE(std::string::npos, text.find(step));
        text.replace(text.find(step), step.size(), "<CurrentValue value=\"0\" />");
        const std::wstring path = m_Files.Write("EndlessLoop.xml", text);

        ClickWindow(&StartStop());
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return StartStop().GetLabel() == "Start"; }));
        Panel().LoadBlueprintFile(path);
    }

    int m_iIdleEvents = 0;
    int m_iKeysUp = 0;
    std::optional<std::chrono::milliseconds> m_PreviousLimit;
};

TEST_F(GraphRun, ARunningGraphKeepsRunningWithoutInputAndAStoppedOneStays)
{
    auto filter = AddCounter("Counted", wxPoint(40, 40));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return filter->m_iRuns > 0; }));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    // The last event the user caused; after it, nothing but the main loop: the runs go on, three
    // frames of the pace after three more, however long the machine takes for them.
    wxWakeUpIdle();
    for (int slice = 0; slice < 3; ++slice)
    {
        SCOPED_TRACE(slice);
        const unsigned long runs = Controller().GetRunCount();
        EXPECT_TRUE(UlvoTest::RunMainLoopUntil([&] { return Controller().GetRunCount() >= runs + 3; }, 10000));
    }

    Controller().SetExecutionStopped(true);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    wxWakeUpIdle();
    EXPECT_EQ(0u, RestWithoutInput(300).runs);
    EXPECT_EQ(0, ErrorRows());
}

// Loading changes neither state: a graph loaded after "Stop" stays stopped (no run, the button
// reads "Start") until "Start" is pressed, and one loaded while running runs at once.
TEST_F(GraphRun, AGraphLoadedWhileStoppedStaysStoppedUntilStart)
{
    const std::wstring path = WriteCheckerboardInOneFile(m_Files);
    ClickWindow(&StartStop());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return StartStop().GetLabel() == "Start"; }));

    Panel().LoadBlueprintFile(path);
    ASSERT_EQ(2u, Controller().GetFilterMap().size());
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    wxWakeUpIdle();
    EXPECT_EQ(0u, RestWithoutInput(300).runs);
    EXPECT_TRUE(Controller().IsExecutionStopped());
    EXPECT_EQ("Start", StartStop().GetLabel());

    // "Start" runs the still graph at once (as the due run it makes), and then it rests.
    const unsigned long runs = Controller().GetRunCount();
    ClickWindow(&StartStop());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return StartStop().GetLabel() == "Stop"; }));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetRunCount() > runs; }));

    Panel().LoadBlueprintFile(path);
    const unsigned long afterLoad = Controller().GetRunCount();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetRunCount() > afterLoad; }));
    EXPECT_FALSE(Controller().IsExecutionStopped());
    EXPECT_EQ(0, ErrorRows());
}

// Fewer idle events than half the frames of a second: those of the wake-up and of the toolkit's
// own animations (a window shown, a list scrolled), not one per frame nor one per turn of the loop.
constexpr int kFewIdleEvents = 30;

// A graph with nothing to run; build makes it in the pane and gives its filters.
struct NothingToRun
{
    const char* name;
    std::function<std::vector<std::shared_ptr<RunCounter>>()> build;
};

TEST_F(GraphRun, NothingToRunMakesNoRunAndAsksForNoIdleEvent)
{
    using Counters = std::vector<std::shared_ptr<RunCounter>>;
    const NothingToRun cases[] = {
        {"an empty graph", [] { return Counters{}; }},
        {"a stopped run",
         [this] {
             auto counter = AddCounter("Stopped", wxPoint(40, 40));
             Controller().SetExecutionStopped(true);
             return Counters{counter};
         }},
        {"a graph whose every filter waits for a connection",
         [this] { return Counters{AddCounter("Waiting", wxPoint(40, 40), {"In"})}; }},
    };
    for (const NothingToRun& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessTool(DivededavPanel::ID_NEW);
        Controller().SetExecutionStopped(false);
        const std::vector<std::shared_ptr<RunCounter>> counters = c.build();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_TRUE(Controller().GetBlueprint()->IsValidated());

        // The last event the user caused; after it, nothing but the main loop.
        wxWakeUpIdle();
        const RestRecord rest = RestWithoutInput(1000);
        EXPECT_EQ(0u, rest.runs);
        for (const std::shared_ptr<RunCounter>& counter : counters)
            EXPECT_EQ(0, counter->m_iRuns);
        EXPECT_LT(rest.idleEvents, kFewIdleEvents);
        EXPECT_FALSE(Canvas().WaitsForNextRun());
    }
}

TEST_F(GraphRun, AGraphThatFailedValidationRunsNoneUntilTheNextEdit)
{
    auto first = AddCounter("First", wxPoint(40, 40));
    auto second = AddCounter("Second", wxPoint(300, 40));
    ASSERT_TRUE(Controller().GetBlueprint()->Connect(first->m_Source[0], second->m_Receiving[0]));
    ASSERT_TRUE(Controller().GetBlueprint()->Connect(second->m_Source[0], first->m_Receiving[0]));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() > 0; }));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    wxWakeUpIdle();
    const RestRecord rest = RestWithoutInput(1000);
    EXPECT_EQ(0u, rest.runs);
    EXPECT_LT(rest.idleEvents, kFewIdleEvents);
    EXPECT_FALSE(Canvas().WaitsForNextRun());

    // The edit that breaks the cycle: the graph runs again, without input.
    Controller().GetBlueprint()->Disconnect(second->m_Source[0], first->m_Receiving[0]);
    wxWakeUpIdle();
    EXPECT_GT(RestWithoutInput(300).runs, 2u);
    EXPECT_GT(first->m_iRuns, 2);
    EXPECT_GT(second->m_iRuns, 2);
}

// Its colour changes in every run: red counts its runs (modulo 256), green and blue stay.
class RunColour : public Ulvo::DiveDedav::Filter
{
public:
    explicit RunColour(Ulvo::Core& core) : Filter(core, "Test.Run.Colour", "Test.Run.Colour") {}
    void CreatePorts() override
    {
        AddPort(m_Out, std::make_unique<Ulvo::Vector3fPort>(PortSettings(PortType::Source, "Colour")));
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter& /*executer*/) override
    {
        ++m_iRuns;
        m_Colour = Ulvo::Vector3f{{float(m_iRuns % 256) / 255.0f, 0.5f, 0.25f}};
        m_Out->SetData(&m_Colour, true);
    }
    // The colour the window shows after the filter's last run, as 0xRRGGBB.
    unsigned long Shown() const { return (static_cast<unsigned long>(m_iRuns % 256) << 16) | 0x8040; }

    PortHandle<Ulvo::Vector3fPort> m_Out;
    Ulvo::Vector3f m_Colour{};
    int m_iRuns = 0;
};

// The port of the filter with that name.
PortHandle<Port> PortNamed(const Filter& filter, const std::string& name)
{
    for (const PortHandle<Port>& port : filter.GetPortHandles())
        if (port->GetName() == name)
            return port;
    return PortHandle<Port>();
}

// The picture moves with no input at all, at most once per frame of the display: a filter whose
// colour changes in every run fills a render window through its colour handler.
TEST_F(GraphRun, AnAnimatedGraphChangesItsWindowWithoutInputAtMostOncePerFrame)
{
    // The checkerboard sample's configuration, its window filled with a colour.
    std::string text = ReadFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
    const std::string handler = "Ulvo::OpenGL::WindowHandlerDefault";
    ASSERT_NE(std::string::npos, text.find(handler));
    text.replace(text.find(handler), handler.size(), "OpenGL.WindowHandlerColor");
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error());
    Configuration().Load(document);
    ASSERT_EQ(1u, Configuration().GetRenderWindows().size());
    auto* window = dynamic_cast<Ulvo::RenderWindowWx*>(Configuration().GetRenderWindows().front());
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(UlvoTest::WaitUntilMapped(window->GetParent()));

    const std::shared_ptr<Filter> shown = window->GetWindowHandler()->GetFilter();
    Controller().AddFilterAt(wxPoint(300, 40), shown);
    auto colour = std::make_shared<RunColour>(Core());
    colour->CreatePorts();
    Controller().AddFilterAt(wxPoint(40, 40), colour);
    ASSERT_TRUE(Controller().ConnectIfPossible(colour->m_Out, PortNamed(*shown, "InputColor")));
    const auto pixel = [window] {
        unsigned long rgb = 0;
        return Ulvo::Platform::ReadWindowPixel(window->GetWindowHandle(), 32, 32, rgb) ? rgb : ~0ul;
    };
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return colour->m_iRuns > 0 && pixel() == colour->Shown(); }));
    const unsigned long before = pixel();

    const auto start = std::chrono::steady_clock::now();
    const RestRecord rest = RestWithoutInput(1000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(before, pixel());
    EXPECT_EQ(colour->Shown(), pixel());
    // Once per frame at most: no more than the frames the second held, and the one it began in;
    // an idle event asked for each, besides the few of the toolkit. And not much less: a run takes
    // far less than a frame, so even a loaded machine runs in a good part of the frames, where a
    // pace of a few frames a second would not (a sixth of them: 10 runs a second at 60 Hz).
    // The display's rate, or 60 Hz where it gives none (as under a virtual screen).
    const double hertz = UlvoEditor::GetDisplayRefreshRate(&Canvas());
    const std::chrono::duration<double> frame(1.0 / (hertz >= 1.0 && hertz <= 1000.0 ? hertz : 60.0));
    const auto frames = static_cast<unsigned long>(elapsed / frame) + 1;
    EXPECT_GE(rest.runs, frames / 6) << frames << " frames";
    EXPECT_LE(rest.runs, frames);
    EXPECT_LT(static_cast<unsigned long>(rest.idleEvents), frames + kFewIdleEvents);
}

// How often the text occurs in the text.
int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The rows the validation reports of a half-built graph: one that still holds after an edit is
// neither listed nor written again; one whose cause is mended is shown as past; one that comes back
// is listed anew.
TEST_F(GraphRun, AValidationRowIsListedOnceWhileItHoldsAndShownAsPastWhenMended)
{
    const std::string firstRow = "First: Port \"In\" requires a connection to run.\n";
    const std::string secondRow = "Second: Port \"In\" requires a connection to run.\n";
    auto source = AddCounter("Source", wxPoint(40, 40));
    auto first = AddCounter("First", wxPoint(300, 40), {"In"});
    auto second = AddCounter("Second", wxPoint(300, 200), {"In"});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == 2; }));
    ASSERT_EQ(1, RowsWith(firstRow));
    ASSERT_EQ(1, RowsWith(secondRow));
    const auto rowOf = [this](const std::string& text, int from = 0) {
        for (int row = from; row < ErrorRows(); ++row)
            if (ErrorRow(row) == text)
                return row;
        return -1;
    };

    // Edits that mend nothing: a filter added, the items' scopes found again, "R".
    AddCounter("Third", wxPoint(40, 200));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetBlueprint()->IsValidated(); }));
    Controller().UpdateItemScopes();
    Type('R');
    PassIdleEvents(3);
    EXPECT_EQ(2, ErrorRows());
    EXPECT_FALSE(ErrorRowIsPast(0));
    EXPECT_FALSE(ErrorRowIsPast(1));

    // The first filter's input connected: its row is past, the second's still holds.
    ASSERT_TRUE(Controller().ConnectIfPossible(source->m_Source[0], first->m_Receiving[0]));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRowIsPast(rowOf(firstRow)); }));
    EXPECT_FALSE(ErrorRowIsPast(rowOf(secondRow)));
    EXPECT_EQ(2, ErrorRows());
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return first->m_iRuns > 0; }));

    // Disconnected again: listed anew, the past row stays past.
    Controller().GetBlueprint()->Disconnect(source->m_Source[0], first->m_Receiving[0]);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == 3; }));
    EXPECT_EQ(firstRow, ErrorRow(2));
    EXPECT_FALSE(ErrorRowIsPast(2));
    EXPECT_TRUE(ErrorRowIsPast(rowOf(firstRow)));
    EXPECT_FALSE(ErrorRowIsPast(rowOf(secondRow)));
    EXPECT_EQ(2, Occurrences(OutputText(), firstRow));
    EXPECT_EQ(1, Occurrences(OutputText(), secondRow));

    // A second filter of the same name: one row more, with the same text; both hold after an edit.
    AddCounter("Second", wxPoint(40, 350), {"In"});
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == 4; }));
    AddCounter("Fourth", wxPoint(300, 350));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetBlueprint()->IsValidated(); }));
    EXPECT_EQ(4, ErrorRows());
    EXPECT_EQ(2, RowsWith(secondRow));
    EXPECT_FALSE(ErrorRowIsPast(3));
}

struct RunFailure
{
    const char* name;
    std::function<void()> failure;
    const char* row;
};

const RunFailure kRunFailures[] = {
    {"standard exception", [] { throw std::runtime_error("Texture lost"); },
     "Graph execution stopped. Exception thrown:\nTexture lost\n"},
    {"other exception", [] { throw 7; }, "Graph execution stopped. Unknown exception thrown.\n"},
};

TEST_F(GraphRun, AFailingRunStopsOnceIsReportedAndStartRunsAgain)
{
    for (const RunFailure& failure : kRunFailures)
    {
        SCOPED_TRACE(failure.name);
        ProcessTool(DivededavPanel::ID_NEW);
        auto filter = AddCounter("Failing", wxPoint(40, 40));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return filter->m_iRuns >= 3; }));
        EXPECT_EQ("Stop", StartStop().GetLabel());

        const int rows = ErrorRows();
        {
            UlvoTest::ModalDialogRecorder dialogs;
            filter->m_Failure = failure.failure;
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return !dialogs.GetShown().empty(); }));
            const int runs = filter->m_iRuns;
            PassIdleEvents(30);
            // One box, one row, no further run while stopped.
            EXPECT_EQ(runs, filter->m_iRuns);
            const std::vector<Shown> boxes = Boxes(dialogs);
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ("Graph execution stopped. See Log.", boxes.front().message);
            EXPECT_EQ("Error", boxes.front().title);
            EXPECT_TRUE(boxes.front().style & wxOK);
            EXPECT_TRUE(boxes.front().style & wxICON_EXCLAMATION);
            EXPECT_EQ(1u, dialogs.GetShown().size());
        }
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(failure.row, ErrorRow(rows));
        EXPECT_TRUE(Controller().IsExecutionStopped());
        EXPECT_EQ("Start", StartStop().GetLabel());

        // "Start" clears the flag and the graph runs again.
        filter->m_Failure = nullptr;
        const int runs = filter->m_iRuns;
        ClickWindow(&StartStop());
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return filter->m_iRuns >= runs + 3; }));
        EXPECT_FALSE(Controller().IsExecutionStopped());
        EXPECT_EQ("Stop", StartStop().GetLabel());
        EXPECT_EQ(rows + 1, ErrorRows());
    }
}

TEST_F(GraphRun, RWhileStoppedRunsOnceAndAFailureShowsAgainAndStaysStopped)
{
    auto filter = AddCounter("Counted", wxPoint(40, 40));
    ClickWindow(&StartStop());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return StartStop().GetLabel() == "Start"; }));
    PassIdleEvents(5);
    const int runs = filter->m_iRuns;
    PassIdleEvents(20);
    ASSERT_EQ(runs, filter->m_iRuns);

    Type('R');
    EXPECT_EQ(runs + 1, filter->m_iRuns);
    PassIdleEvents(20);
    EXPECT_EQ(runs + 1, filter->m_iRuns);
    EXPECT_TRUE(Controller().IsExecutionStopped());

    // A run by key that throws: the box again, the row again, still stopped.
    for (const RunFailure& failure : kRunFailures)
    {
        SCOPED_TRACE(failure.name);
        filter->m_Failure = failure.failure;
        const int rows = ErrorRows();
        UlvoTest::ModalDialogRecorder dialogs;
        Type('R');
        ASSERT_EQ(1u, Boxes(dialogs).size());
        EXPECT_EQ("Graph execution stopped. See Log.", Boxes(dialogs).front().message);
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(failure.row, ErrorRow(rows));
        EXPECT_TRUE(Controller().IsExecutionStopped());
        EXPECT_EQ("Start", StartStop().GetLabel());
    }
}

TEST_F(GraphRun, ACycleIsReportedOncePerChangeAndTheEditorKeepsRunning)
{
    const std::string cycleRow = "Exception during graph execution:\nCycle found in the graph!\n";
    auto first = AddCounter("First", wxPoint(40, 40));
    auto second = AddCounter("Second", wxPoint(300, 40));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return first->m_iRuns > 0 && second->m_iRuns > 0; }));
    ASSERT_EQ(0, ErrorRows());

    // Connected through the model, as a file or another pane can.
    ASSERT_TRUE(Controller().GetBlueprint()->Connect(first->m_Source[0], second->m_Receiving[0]));
    ASSERT_TRUE(Controller().GetBlueprint()->Connect(second->m_Source[0], first->m_Receiving[0]));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() > 0; }));
    const int runs = first->m_iRuns;
    PassIdleEvents(40);
    EXPECT_EQ(std::vector<std::string>{cycleRow}, ErrorRowsFrom(0));
    EXPECT_EQ(runs, first->m_iRuns);
    EXPECT_FALSE(Controller().GetBlueprint()->IsValidated());

    // An edit that leaves the cycle: reported once more.
    auto third = AddCounter("Third", wxPoint(40, 250));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == 2; }));
    PassIdleEvents(40);
    EXPECT_EQ(2, RowsWith(cycleRow));
    EXPECT_EQ(2, ErrorRows());
    EXPECT_EQ(0, third->m_iRuns);

    // "R" reports the same error as a preparation error, once per press.
    Type('R');
    EXPECT_EQ(3, RowsWith(cycleRow));
    EXPECT_FALSE(Controller().IsExecutionStopped());

    // The cycle broken: everything runs again.
    Controller().RemoveFilter(second);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return first->m_iRuns > runs && third->m_iRuns > 0; }));
    EXPECT_EQ(3, ErrorRows());
}

TEST_F(GraphRun, AnEditIsValidatedAndRunAtTheNextIdleEvent)
{
    auto first = AddCounter("First", wxPoint(40, 40));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return first->m_iRuns > 0; }));
    ASSERT_TRUE(Controller().GetBlueprint()->IsValidated());

    // Validated at the first idle event after the edit, run at most once per idle event, in
    // the idle event of the next frame at the latest.
    auto second = AddCounter("Second", wxPoint(300, 40));
    EXPECT_FALSE(Controller().GetBlueprint()->IsValidated());
    int idle = m_iIdleEvents;
    PassIdleEvents(1);
    EXPECT_TRUE(Controller().GetBlueprint()->IsValidated());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return second->m_iRuns > 0; }));
    EXPECT_LE(second->m_iRuns, m_iIdleEvents - idle);

    // Connected through the canvas's controller: the edge is validated and run the same way.
    ASSERT_TRUE(Controller().ConnectIfPossible(first->m_Source[0], second->m_Receiving[0]));
    EXPECT_FALSE(Controller().GetBlueprint()->IsValidated());
    const int runs = second->m_iRuns;
    idle = m_iIdleEvents;
    PassIdleEvents(1);
    EXPECT_TRUE(Controller().GetBlueprint()->IsValidated());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return second->m_iRuns > runs; }));
    EXPECT_LE(second->m_iRuns - runs, m_iIdleEvents - idle);
    EXPECT_EQ(0, ErrorRows());

    // While stopped the changed blueprint is still validated, but not run.
    Controller().SetExecutionStopped(true);
    auto third = AddCounter("Third", wxPoint(40, 250));
    PassIdleEvents(3);
    EXPECT_TRUE(Controller().GetBlueprint()->IsValidated());
    EXPECT_EQ(0, third->m_iRuns);
}

struct SelectionKey
{
    const char* name;
    int key;
    int modifiers;
    bool selectedBefore;
    bool selectedAfter;
};

TEST_F(GraphRun, SelectionKeysActWithCtrlAloneAndNothingActsOnADisabledCanvas)
{
    const SelectionKey keys[] = {
        {"Ctrl+A", 'A', wxMOD_CONTROL, false, true},
        {"Ctrl+D", 'D', wxMOD_CONTROL, true, false},
        {"Ctrl+Shift+A", 'A', wxMOD_CONTROL | wxMOD_SHIFT, false, false},
        {"Ctrl+Shift+D", 'D', wxMOD_CONTROL | wxMOD_SHIFT, true, true},
        {"A", 'A', wxMOD_NONE, false, false},
    };
    auto first = AddCounter("First", wxPoint(40, 40));
    auto second = AddCounter("Second", wxPoint(300, 40));
    for (const SelectionKey& key : keys)
    {
        SCOPED_TRACE(key.name);
        Controller().SelectAll(key.selectedBefore);
        Type(key.key, key.modifiers);
        EXPECT_EQ(key.selectedAfter ? 2u : 0u, Controller().GetSelectedItemViews().size());
    }

    // "Enable-GUI" off: keys do nothing, the graph runs on.
    auto* enable = dynamic_cast<wxCheckBox*>(Panel().GetToolBar()->FindControl(DivededavPanel::ID_ENABLE_GUI));
    ASSERT_NE(nullptr, enable);
    ClickWindow(enable);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !Canvas().IsGUIEnabled(); }));
    Controller().SelectAll(false);
    Type('A', wxMOD_CONTROL);
    EXPECT_TRUE(Controller().GetSelectedItemViews().empty());
    Controller().SetExecutionStopped(true);
    PassIdleEvents(3);
    const int runs = first->m_iRuns;
    Type('R');
    PassIdleEvents(3);
    EXPECT_EQ(runs, first->m_iRuns);
    Controller().SetExecutionStopped(false);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return first->m_iRuns > runs + 2 && second->m_iRuns > runs + 2; }));
    EXPECT_EQ(0, ErrorRows());
}

// Records what is done to it.
class RecordedCommand : public BaseCommand
{
public:
    explicit RecordedCommand(std::vector<std::string>& log) : m_Log(log) {}
    void Execute() override { m_Log.push_back("execute"); }
    void Undo() override { m_Log.push_back("undo"); }

private:
    std::vector<std::string>& m_Log;
};

struct HistoryKey
{
    const char* name;
    int key;
    int modifiers;
    size_t undoAfter;
    size_t redoAfter;
    const char* logged; // what the command saw, or nothing
};

TEST_F(GraphRun, HistoryKeysUndoRedoWithCtrlAloneAndOClearsBoth)
{
    const HistoryKey keys[] = {
        {"Ctrl+Shift+Z", 'Z', wxMOD_CONTROL | wxMOD_SHIFT, 2, 0, nullptr},
        {"Ctrl+Z", 'Z', wxMOD_CONTROL, 1, 1, "undo"},
        {"Z", 'Z', wxMOD_NONE, 1, 1, nullptr},
        {"Ctrl+Shift+Y", 'Y', wxMOD_CONTROL | wxMOD_SHIFT, 1, 1, nullptr},
        {"Ctrl+Y", 'Y', wxMOD_CONTROL, 2, 0, "execute"},
        {"O", 'O', wxMOD_NONE, 0, 0, nullptr},
    };
    std::vector<std::string> log;
    Controller().GetUndoStack().push_back(std::make_unique<RecordedCommand>(log));
    Controller().GetUndoStack().push_back(std::make_unique<RecordedCommand>(log));
    for (const HistoryKey& key : keys)
    {
        SCOPED_TRACE(key.name);
        const size_t logged = log.size();
        Type(key.key, key.modifiers);
        EXPECT_EQ(key.undoAfter, Controller().GetUndoStack().size());
        EXPECT_EQ(key.redoAfter, Controller().GetRedoStack().size());
        if (key.logged)
            EXPECT_EQ((std::vector<std::string>{key.logged}), std::vector<std::string>(log.begin() + logged, log.end()));
        else
            EXPECT_EQ(logged, log.size());
    }
    EXPECT_EQ(0, ErrorRows());
}

// Whether the screen shows the sample's board in its window: white cells where column and row
// (from the lower left) add up to an even number, black cells elsewhere.
bool ShowsCheckerboard(const wxImage& screen, const wxRect& window, int cells)
{
    const int cell = window.width / cells;
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column)
        {
            const int x = window.x + column * cell + cell / 2;
            const int y = window.y + window.height - 1 - (row * cell + cell / 2);
            const unsigned char expected = (row + column) % 2 == 0 ? 255 : 0;
            if (screen.GetRed(x, y) != expected || screen.GetGreen(x, y) != expected || screen.GetBlue(x, y) != expected)
                return false;
        }
    return true;
}

TEST_F(GraphRun, TheSampleLoadedInOneFileDrawsItsBoardInItsWindow)
{
    const std::wstring path = WriteCheckerboardInOneFile(m_Files);
    UseFileTool(DivededavPanel::ID_LOAD, path);
    // The open dialog went to the file's directory; the screenshot goes beside the others.
    wxSetWorkingDirectory(m_sWorkingDirectory);
    ASSERT_EQ(2u, Controller().GetFilterMap().size());
    const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
    ASSERT_EQ(1u, windows.size());
    auto* window = dynamic_cast<Ulvo::RenderWindowWx*>(windows.front());
    ASSERT_NE(nullptr, window);
    window->GetParent()->Raise();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return window->IsShownOnScreen(); }));
    const wxRect area(window->GetScreenPosition(), window->GetClientSize());
    ASSERT_EQ(wxSize(64, 64), area.GetSize());

    // The idle run alone draws it: nothing here runs the graph.
    const wxImage screen = UlvoTest::TakeScreenshotWhen(
        "GraphRunCheckerboard", [&](const wxImage& shot) { return ShowsCheckerboard(shot, area, 4); });
    EXPECT_TRUE(ShowsCheckerboard(screen, area, 4));
    EXPECT_EQ(0, ErrorRows());
}
} // namespace

namespace
{
// How soon after the limit the editor must answer: a moment on an idle machine; the margin leaves
// room for a loaded one (twice that under the address sanitizer) and stays below the editor's own
// limit, which a watchdog that missed the shortened limit would wait for.
constexpr std::chrono::milliseconds AnswerMargin(UlvoTest::UnderAddressSanitizer ? 8000 : 4000);
} // namespace

// A loop that never ends, as a mistyped file makes one: the control-flow sample with its loop step
// 0. With the watchdog's limit shortened, the pane answers after the limit and soon after it, with one
// row and one box naming the loop; the run stays stopped, the graph stays as it was loaded, and
// "Start" runs it (and interrupts it) again.
TEST_F(GraphRun, ARunThatDoesNotReturnIsInterruptedAfterTheLimitAndStartRunsAgain)
{
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const milliseconds limit(1000);
    ShortenRunLimit(limit);
    ASSERT_NO_FATAL_FAILURE(LoadEndlessLoop());
    Ulvo::DiveDedav::Blueprint::FilterMap filters;
    Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap loops;
    Controller().GetBlueprint()->GetFilterSets(filters, loops);
    const size_t edges = Controller().GetBlueprint()->GetEdges().size();
    const std::string row = "Graph execution stopped. Exception thrown:\nThe run did not return within 1 s and was "
                            "interrupted in the loop \"While-Loop\".\n";
    const std::string box = "Graph execution stopped: The run did not return within 1 s and was interrupted in the "
                            "loop \"While-Loop\".";

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        const int rows = ErrorRows();
        UlvoTest::ModalDialogRecorder dialogs;
        const steady_clock::time_point started = steady_clock::now();
        ClickWindow(&StartStop());
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !dialogs.GetShown().empty(); }, 5000));
        const steady_clock::duration answered = steady_clock::now() - started;
        EXPECT_GE(answered, limit);
        EXPECT_LT(answered, limit + AnswerMargin);
        PassIdleEvents(20);
        const std::vector<Shown> boxes = Boxes(dialogs);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(box, boxes.front().message);
        EXPECT_EQ("Error", boxes.front().title);
        EXPECT_EQ(1u, dialogs.GetShown().size());
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(row, ErrorRow(rows));
        EXPECT_TRUE(Controller().IsExecutionStopped());
        EXPECT_EQ("Start", StartStop().GetLabel());

        Ulvo::DiveDedav::Blueprint::FilterMap filtersAfter;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap loopsAfter;
        Controller().GetBlueprint()->GetFilterSets(filtersAfter, loopsAfter);
        EXPECT_EQ(filters, filtersAfter);
        EXPECT_EQ(loops, loopsAfter);
        EXPECT_EQ(edges, Controller().GetBlueprint()->GetEdges().size());
    }
}

// The box of an interrupted run that nothing answers (a test whose run outlasted the limit) fails
// the running test at once with the box's text, rather than holding the test until it is killed;
// the run stays stopped.
TEST_F(GraphRun, AnInterruptionBoxThatNothingAnswersFailsTheTestWithItsText)
{
    ShortenRunLimit(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(LoadEndlessLoop());
    const auto startAndWaitUntilStopped = [&] {
        ClickWindow(&StartStop());
        return UlvoTest::WaitFor([&] { return Controller().IsExecutionStopped(); }, 30000);
    };
    bool stopped = false;
    EXPECT_NONFATAL_FAILURE(stopped = startAndWaitUntilStopped(),
                            "a modal box that nothing answers: \"Error\": \"Graph execution stopped: The run did not "
                            "return within 200 ms and was interrupted in the loop \"While-Loop\".\"");
    EXPECT_TRUE(stopped);
    EXPECT_EQ("Start", StartStop().GetLabel());
}
