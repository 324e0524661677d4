// The editor's pace in the real graph pane, each case for 10 s of the toolkit's own main loop with no
// input: an empty graph and a stopped run (each once the work of a pane just shown or a run just
// stopped has ended), the image-effects sample running with "Run every frame" (its picture is still)
// and the deferred-shading sample running (its frame-rate readout changes by itself), and a chain of 10,000 cheap filters running while the pointer moves over the canvas from a thread
// of its own, as a user's hand does. Prints for each the graph's runs per second and the process's
// CPU time per second of wall time (the GL driver's threads included); checks that the samples'
// pictures stay (image effects) or change only where the sample animates (the timing text written
// over the deferred-shading scene), and that the chain computed its sum in every run; then prints
// the goals: under 2% of a core at rest; for each sample at most 61 runs a second and a CPU share
// at most 1.5 times what its frames cost made back to back at the rate it ran (no spinning besides
// the frames); for the chain a run in every frame and 95% of the pointer moves answered within a
// frame. For each sample it also prints the CPU of a run in the loop and of one frame made back to
// back, split into the graph's run and the windows' drawing, and how often the windows and the
// graph's canvas were painted per run, and a table of the same for every sample of Content/Samples
// with "Run every frame", beside the CPU each takes at rest (open, nothing moving): the goal for a
// still sample is under 2% of a core, one that changes by itself runs as with "Run every frame". Moves the pointer, so scripts/benchmarks.sh runs it on a
// private X server:
//     scripts/with-x.sh --private build/UlvoEngine/bin/Benchmarks/Editor_PaceBenchmark
#include "Editor/tests/SampleTestSupport.h"

#include "DiveDedav/DefaultPorts.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "GFXGraph/src/RunPace.h"
#include "Platform/Utf8.h"
#include "support/RatioReporter.h"

#include <GL/glew.h>
#include <X11/Xlib.h>
#include <wx/button.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using UlvoEditor::DiveDedavEditor::RunPace;

constexpr double kSeconds = 10.0;
constexpr int kChainLength = 10000;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What the editor did in a stretch of its main loop: its graph runs and the paints of the render
// windows watched.
struct Stretch
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    unsigned long runs = 0;
    unsigned long paints = 0;
    unsigned long canvasPaints = 0;
    double RunsPerSecond() const { return wallSeconds > 0 ? double(runs) / wallSeconds : 0.0; }
    double CpuShare() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0.0; }
    double CpuPerRun() const { return runs > 0 ? cpuSeconds / double(runs) : 0.0; }
};

// The toolkit's main loop for the time, as the editor's runs with no input (RunMainLoopFor),
// counting the paints of the windows and of the graph's canvas.
Stretch MainLoopFor(const UlvoEditor::DiveDedavEditor::BlueprintController& controller, double seconds,
                    const std::vector<Ulvo::RenderWindowWx*>& windows = {})
{
    unsigned long paints = 0;
    const auto count = [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    for (Ulvo::RenderWindowWx* window : windows)
        window->Bind(wxEVT_PAINT, count);
    unsigned long canvasPaints = 0;
    const auto countCanvas = [&canvasPaints](wxPaintEvent& event) {
        ++canvasPaints;
        event.Skip();
    };
    wxWindow* canvas = controller.GetCanvas();
    if (canvas)
        canvas->Bind(wxEVT_PAINT, countCanvas);
    const unsigned long runs = controller.GetRunCount();
    const double cpu = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    UlvoTest::RunMainLoopFor(unsigned(seconds * 1000.0));
    Stretch stretch;
    stretch.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    stretch.cpuSeconds = ProcessCpuSeconds() - cpu;
    stretch.runs = controller.GetRunCount() - runs;
    for (Ulvo::RenderWindowWx* window : windows)
        window->Unbind(wxEVT_PAINT, count);
    if (canvas)
        canvas->Unbind(wxEVT_PAINT, countCanvas);
    stretch.paints = paints;
    stretch.canvasPaints = canvasPaints;
    return stretch;
}

// Its output is its input plus one (0 without input): the chain's last output is its length.
class AddOne : public Ulvo::DiveDedav::Filter
{
public:
    explicit AddOne(Ulvo::Core& core) : Filter(core, "Test.Pace.AddOne", "AddOne") {}
    void CreatePorts() override
    {
        AddPort(m_In, std::make_unique<Ulvo::FloatPort>(
                          Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::PortType::Receiving, "In", true)));
        AddPort(m_Out, std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortType::Source, "Out"));
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const float* in = m_In->GetData();
        m_fValue = (in ? *in : 0.0f) + 1.0f;
        ++m_iRuns;
        m_Out->SetData(&m_fValue, true);
    }
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_In, m_Out;
    float m_fValue = 0.0f;
    int m_iRuns = 0;
};

// Moves the pointer to one point of a row of the canvas after another, from a connection to the X
// server of its own, at intervals that no frame divides; the canvas answers each move by the point
// it moved to. Latencies are from the move to the canvas's motion handler.
class PointerHand
{
public:
    explicit PointerHand(const wxRect& screenRow) : m_Row(screenRow) {}
    ~PointerHand() { Stop(); }

    void Start()
    {
        m_bQuit = false;
        m_Thread = std::thread([this] { Move(); });
    }
    void Stop()
    {
        m_bQuit = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    // The canvas saw the pointer at the screen x.
    void Answered(int screenX)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (screenX == m_iLastX && !m_bAnswered)
        {
            m_Latencies.push_back(std::chrono::duration<double, std::milli>(now - m_LastMove).count());
            m_bAnswered = true;
        }
    }
    // Milliseconds from each answered move to its answer, sorted; and the moves made.
    std::vector<double> Latencies()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<double> sorted = m_Latencies;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    int Moves() const { return m_iMoves; }

private:
    void Move()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const Window root = DefaultRootWindow(display);
        for (int move = 0; !m_bQuit; ++move)
        {
            const int x = m_Row.x + (move * 7) % m_Row.width;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_iLastX = x;
                m_bAnswered = false;
                m_LastMove = Clock::now();
            }
            XWarpPointer(display, None, root, 0, 0, 0, 0, x, m_Row.y);
            XFlush(display);
            ++m_iMoves;
            std::this_thread::sleep_for(std::chrono::microseconds(23700));
        }
        XCloseDisplay(display);
    }

    wxRect m_Row;
    std::thread m_Thread;
    std::atomic<bool> m_bQuit{false};
    std::atomic<int> m_iMoves{0};
    std::mutex m_Mutex;
    int m_iLastX = -1;
    bool m_bAnswered = true;
    Clock::time_point m_LastMove;
    std::vector<double> m_Latencies;
};

// The graph pane of the editor with the error list beside it, as the sample tests build it.
class Pane : public SampleTest::SampleFixture
{
public:
    Pane()
    {
        SetUpTestSuite();
        SetUp();
    }
    ~Pane() override { TearDown(); }
    void TestBody() override {}

private:
    // The editor's loop is active while it runs: what waits for one (the shader files' watcher) is made.
    UlvoTest::ActiveEventLoop m_Loop;

public:
    using SampleFixture::Canvas;
    using SampleFixture::Configuration;
    using SampleFixture::Controller;
    using SampleFixture::Core;
    using SampleFixture::CreatePanel;
    using SampleFixture::ErrorRow;
    using SampleFixture::ErrorRows;
    using SampleFixture::OpenSample;
    using SampleFixture::Panel;
    using SampleFixture::Window;

    // Presses "Stop" as a user does and waits until the pane shows "Start".
    void PressStop()
    {
        ClickWindow(Panel().GetStartStopButton());
        if (!UlvoTest::WaitFor([&] { return Panel().GetStartStopButton()->GetLabel() == "Start"; }))
            throw std::runtime_error("\"Stop\" did not stop the run");
    }

    // The window's pixels, every other one of every other row from the first row given on, as
    // the X server shows them.
    std::vector<unsigned long> Picture(const std::string& window, int firstRow = 0, int rows = 1 << 30)
    {
        Ulvo::RenderWindowWx& shown = Window(window);
        const wxSize size = shown.GetClientSize();
        std::vector<unsigned long> picture;
        for (int y = firstRow; y < std::min(size.y, firstRow + rows); y += 2)
            for (int x = 0; x < size.x; x += 2)
                picture.push_back(PixelOf(shown, x, y));
        return picture;
    }

    // Runs the graph until each window's picture is the same in three reads in a row (a read
    // takes long on a loaded machine); throws when they do not settle or a window shows one colour.
    void WaitUntilPicturesSettle(const std::string& sample, const std::vector<std::string>& windows, int firstRow = 0)
    {
        std::vector<std::vector<unsigned long>> last;
        int same = 0;
        UlvoTest::WaitFor(
            [&] {
                std::vector<std::vector<unsigned long>> now;
                for (const std::string& window : windows)
                    now.push_back(Picture(window, firstRow));
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            60000);
        if (same < 3)
            throw std::runtime_error("the " + sample + " sample's pictures do not settle");
        for (size_t i = 0; i < windows.size(); ++i)
            if (std::count(last[i].begin(), last[i].end(), last[i].front()) == long(last[i].size()))
                throw std::runtime_error("the " + sample + " sample's window \"" + windows[i] + "\" shows one colour");
    }
};

// What each case measured, printed with the goals at the end.
struct Results
{
    std::map<std::string, Stretch> stretches;
    std::map<std::string, std::string> failures;
    double sampleFrameCpu[2] = {0.0, 0.0}; // seconds of CPU of one frame of each sample, run back to back
    double frame = 0.0; // the display's frame, seconds
    std::vector<double> latencies; // the chain's, milliseconds, sorted
    int moves = 0;
    // Every sample at rest, by name: whether it is still, and the stretch.
    std::map<std::string, std::pair<bool, Stretch>> rests;
};
Results g_Results;

void Report(benchmark::State& state, const std::string& name, const Stretch& stretch)
{
    g_Results.stretches[name] = stretch;
    state.SetIterationTime(stretch.wallSeconds);
    state.counters["runs_per_s"] = stretch.RunsPerSecond();
    state.counters["cpu_share"] = stretch.CpuShare();
    std::printf("%s: %lu runs in %.2f s (%.2f a second), %.3f s of CPU (%.2f%% of a core)\n", name.c_str(),
                stretch.runs, stretch.wallSeconds, stretch.RunsPerSecond(), stretch.cpuSeconds,
                100.0 * stretch.CpuShare());
    if (stretch.runs > 0)
        std::printf("%s: %.2f ms of CPU per run; %lu paints of its windows (%.2f per run), %lu of the graph's "
                    "canvas\n",
                    name.c_str(), 1e3 * stretch.CpuPerRun(), stretch.paints,
                    double(stretch.paints) / double(stretch.runs), stretch.canvasPaints);
}

// Before an editor at rest is measured, the work of a pane just shown or a run just stopped ends
// (the toolkit's animations, a driver's threads): the main loop runs until a second of it takes less
// than 1% of a core, for 20 s at most. A cost that comes back every few seconds stays measured.
void Settle(const UlvoEditor::DiveDedavEditor::BlueprintController& controller)
{
    for (int second = 0; second < 20; ++second)
        if (MainLoopFor(controller, 1.0).CpuShare() < 0.01)
        {
            std::printf("settled after %d s\n", second + 1);
            return;
        }
    std::printf("did not settle in 20 s\n");
}

// Runs the case once; what it throws is the case's failure.
template <typename Case>
void Measure(benchmark::State& state, const std::string& name, Case&& measure)
{
    for (auto _ : state)
    {
        try
        {
            measure();
        }
        catch (const std::exception& error)
        {
            g_Results.failures[name] = error.what();
            state.SkipWithError(error.what());
        }
    }
}

// CPU seconds of one frame of the running sample, its graph run and its windows drawn, made back to
// back with the pane's own run stopped; graph and drawing get how much of it the graph's run takes
// and how much the windows' drawing (each finished before the other starts).
double FrameCpu(Pane& pane, const std::vector<std::string>& windows, double& graph, double& drawing)
{
    pane.Controller().SetExecutionStopped(true);
    constexpr int frames = 60;
    graph = 0.0;
    drawing = 0.0;
    for (int frame = 0; frame < frames; ++frame)
    {
        const double start = ProcessCpuSeconds();
        pane.Controller().ExecuteGraph();
        glFinish();
        const double run = ProcessCpuSeconds();
        for (const std::string& window : windows)
            pane.Window(window).Redraw();
        glFinish();
        graph += run - start;
        drawing += ProcessCpuSeconds() - run;
    }
    pane.Controller().SetExecutionStopped(false);
    graph /= frames;
    drawing /= frames;
    return graph + drawing;
}

// The same, printed for the sample.
double FrameCpu(Pane& pane, const std::string& sample, const std::vector<std::string>& windows)
{
    double graph = 0.0;
    double drawing = 0.0;
    const double frame = FrameCpu(pane, windows, graph, drawing);
    std::printf("%s: one frame back to back: the graph's run %.2f ms of CPU, its windows' drawing %.2f ms\n",
                sample.c_str(), 1e3 * graph, 1e3 * drawing);
    return frame;
}

void EmptyGraph(benchmark::State& state)
{
    Measure(state, "EmptyGraph", [&] {
        Pane pane;
        pane.CreatePanel();
        if (!UlvoTest::WaitUntilSettled())
            throw std::runtime_error("the pane did not settle");
        Settle(pane.Controller());
        Report(state, "EmptyGraph", MainLoopFor(pane.Controller(), kSeconds));
    });
}

void StoppedRun(benchmark::State& state)
{
    Measure(state, "StoppedRun", [&] {
        Pane pane;
        pane.OpenSample(L"ImageEffects.xml");
        pane.WaitUntilPicturesSettle("image-effects", {"Effects", "Difference"});
        pane.PressStop();
        UlvoTest::WaitUntilSettled();
        Settle(pane.Controller());
        Report(state, "StoppedRun", MainLoopFor(pane.Controller(), kSeconds));
    });
}

void ImageEffects(benchmark::State& state)
{
    Measure(state, "ImageEffects", [&] {
        const std::vector<std::string> windows = {"Effects", "Difference"};
        Pane pane;
        pane.CreatePanel();
        // Its picture is still: "Run every frame" runs it in every frame, as for timing it.
        pane.Controller().SetRunEveryFrame(true);
        pane.OpenSample(L"ImageEffects.xml");
        pane.WaitUntilPicturesSettle("image-effects", windows);
        const std::vector<unsigned long> before[] = {pane.Picture(windows[0]), pane.Picture(windows[1])};
        const Stretch stretch =
            MainLoopFor(pane.Controller(), kSeconds, {&pane.Window(windows[0]), &pane.Window(windows[1])});
        const std::vector<unsigned long> after[] = {pane.Picture(windows[0]), pane.Picture(windows[1])};
        std::printf("ImageEffects: the pictures %s (%zu and %zu pixels compared); %d error rows\n",
                    before[0] == after[0] && before[1] == after[1] ? "stayed" : "CHANGED", before[0].size(),
                    before[1].size(), pane.ErrorRows());
        if (before[0] != after[0] || before[1] != after[1] || pane.ErrorRows() != 0)
            throw std::runtime_error("the image-effects sample's pictures changed or it reported an error");
        Report(state, "ImageEffects", stretch);
        g_Results.sampleFrameCpu[0] = FrameCpu(pane, "ImageEffects", windows);
    });
}

void DeferredShading(benchmark::State& state)
{
    Measure(state, "DeferredShading", [&] {
        // The frame rate and the frame times are written in three lines of 20 rows at the top;
        // the scene below stays without input.
        constexpr int textRows = 60;
        Pane pane;
        pane.OpenSample(L"DeferredShading.xml");
        pane.WaitUntilPicturesSettle("deferred-shading", {"Deferred"}, textRows);
        const std::vector<unsigned long> text = pane.Picture("Deferred", 0, textRows);
        const std::vector<unsigned long> scene = pane.Picture("Deferred", textRows);
        const Stretch stretch = MainLoopFor(pane.Controller(), kSeconds, {&pane.Window("Deferred")});
        const bool textChanged = text != pane.Picture("Deferred", 0, textRows);
        const bool sceneStayed = scene == pane.Picture("Deferred", textRows);
        std::printf("DeferredShading: the timing text's rows %s, the scene %s; %d error rows\n",
                    textChanged ? "changed" : "STAYED", sceneStayed ? "stayed" : "CHANGED", pane.ErrorRows());
        if (!textChanged || !sceneStayed || pane.ErrorRows() != 0)
            throw std::runtime_error("the deferred-shading sample's picture did not move as it animates");
        Report(state, "DeferredShading", stretch);
        g_Results.sampleFrameCpu[1] = FrameCpu(pane, "DeferredShading", {"Deferred"});
    });
}

void ManyFilters(benchmark::State& state)
{
    Measure(state, "ManyFilters", [&] {
        Pane pane;
        pane.CreatePanel();
        std::vector<std::shared_ptr<AddOne>> chain;
        std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> filters;
        std::vector<wxPoint> places;
        for (int i = 0; i < kChainLength; ++i)
        {
            chain.push_back(std::make_shared<AddOne>(pane.Core()));
            chain.back()->CreatePorts();
            filters.push_back(chain.back());
            places.emplace_back(40 + 200 * (i % 100), 40 + 120 * (i / 100));
        }
        pane.Controller().AddFiltersAt(places, filters);
        for (int i = 1; i < kChainLength; ++i)
            pane.Controller().GetBlueprint()->Connect(chain[i - 1]->m_Out, chain[i]->m_In);
        if (!UlvoTest::WaitFor([&] { return chain.back()->m_iRuns > 0; }) || pane.ErrorRows() != 0)
            throw std::runtime_error("the chain does not run");

        const wxRect canvas = pane.Canvas().GetScreenRect();
        PointerHand hand(wxRect(canvas.x + 20, canvas.y + canvas.height / 2, canvas.width - 40, 1));
        pane.Canvas().Bind(wxEVT_MOTION, [&](wxMouseEvent& event) {
            hand.Answered(pane.Canvas().ClientToScreen(event.GetPosition()).x);
            event.Skip();
        });
        const int firstRuns = chain.front()->m_iRuns;
        hand.Start();
        const Stretch stretch = MainLoopFor(pane.Controller(), kSeconds);
        hand.Stop();
        const int runs = chain.front()->m_iRuns - firstRuns;
        std::printf("ManyFilters: %d filters, the last output %.0f; every filter ran %d times%s; %d pointer moves, "
                    "%zu answered\n",
                    kChainLength, double(chain.back()->m_fValue), runs,
                    chain.back()->m_iRuns - chain.front()->m_iRuns == 0 ? "" : " NOT ALIKE", hand.Moves(),
                    hand.Latencies().size());
        if (chain.back()->m_fValue != float(kChainLength) || chain.back()->m_iRuns != chain.front()->m_iRuns ||
            runs != long(stretch.runs))
            throw std::runtime_error("the chain's sum or run counts are wrong");
        Report(state, "ManyFilters", stretch);
        g_Results.latencies = hand.Latencies();
        g_Results.moves = hand.Moves();
        g_Results.frame = std::chrono::duration<double>(
                              RunPace::FrameOfRate(UlvoEditor::GetDisplayRefreshRate(&pane.Canvas())))
                              .count();
    });
}

// Every sample of Content/Samples running, for the record: its configuration (where it keeps one
// of its own) and its graph opened as a user does, then 3 s of the loop and 60 frames made back to
// back with all its windows; a sample that reports an error or does not run fails.
void EverySample(benchmark::State& state)
{
    Measure(state, "EverySample", [&] {
        std::printf("%-40s %6s %8s %8s %8s %8s %10s %12s %10s %10s %8s\n", "sample", "still", "rest r/s", "rest %",
                    "runs/s", "% core", "ms/run", "ms/frame", "graph ms", "windows ms", "paints");
        for (const SampleTest::SampleRow& sample : SampleTest::AllSamples)
        {
            const std::string name = Ulvo::Platform::EncodeUtf8(sample.graph);
            Pane pane;
            pane.CreatePanel();
            if (*sample.configuration)
                pane.Configuration().LoadFromFile(UlvoTest::SamplePath(std::wstring(L"Configurations/") +
                                                                       sample.configuration + L"Configuration.xml"));
            pane.OpenSample(sample.graph);
            std::vector<Ulvo::RenderWindowWx*> windows;
            std::vector<std::string> names;
            for (Ulvo::GFX::RenderWindow* window : pane.Configuration().GetRenderWindows())
            {
                windows.push_back(dynamic_cast<Ulvo::RenderWindowWx*>(window));
                names.push_back(window->GetName());
            }
            if (!UlvoTest::WaitFor([&] { return pane.Controller().GetRunCount() > 0; }, 60000))
                throw std::runtime_error(name + " does not run");
            // At rest: a still graph once it ran what was due, with nothing moving.
            const bool still = !pane.Controller().GetBlueprint()->ChangesByItself();
            if (still && !UlvoTest::WaitFor(
                             [&] { return !pane.Controller().IsRunDue() && !pane.Canvas().WaitsForNextRun(); }, 60000))
                throw std::runtime_error(name + " does not come to rest");
            // What the load and the first runs left running (the toolkit, the driver's threads) ends first.
            if (still)
                Settle(pane.Controller());
            const Stretch rest = MainLoopFor(pane.Controller(), 3.0, windows);
            g_Results.rests[name] = {still, rest};
            // Running in every frame, as "Run every frame" runs it.
            pane.Controller().SetRunEveryFrame(true);
            const unsigned long started = pane.Controller().GetRunCount();
            if (!UlvoTest::WaitFor([&] { return pane.Controller().GetRunCount() > started + 10; }, 60000))
                throw std::runtime_error(name + " does not run in every frame");
            const Stretch stretch = MainLoopFor(pane.Controller(), 3.0, windows);
            const int errors = pane.ErrorRows();
            if (errors != 0)
                throw std::runtime_error(name + " reported: " + pane.ErrorRow(errors - 1));
            double graph = 0.0;
            double drawing = 0.0;
            const double frame = FrameCpu(pane, names, graph, drawing);
            std::printf("%-40s %6s %8.2f %8.2f %8.2f %8.2f %10.2f %12.2f %10.2f %10.2f %8.2f\n", name.c_str(),
                        still ? "yes" : "no", rest.RunsPerSecond(), 100.0 * rest.CpuShare(), stretch.RunsPerSecond(),
                        100.0 * stretch.CpuShare(), 1e3 * stretch.CpuPerRun(), 1e3 * frame, 1e3 * graph,
                        1e3 * drawing, stretch.runs > 0 ? double(stretch.paints) / double(stretch.runs) : 0.0);
        }
        std::printf("(still: no filter of the graph changes by itself; rest: with the sample open and nothing moving; "
                    "runs/s and %% core: with \"Run every frame\"; ms/run: CPU of a run in the loop; ms/frame: one "
                    "frame made back to back, of which the graph's run and the windows' drawing; paints: paints of all "
                    "its windows per run)\n");
        state.SetIterationTime(1.0);
    });
}

// A quantile of the sorted values.
double Quantile(const std::vector<double>& sorted, double q)
{
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

void PrintGoals()
{
    const Results& r = g_Results;
    for (const auto& failure : r.failures)
        std::printf("%s failed: %s\n", failure.first.c_str(), failure.second.c_str());
    const auto stretch = [&](const std::string& name) {
        const auto found = r.stretches.find(name);
        return found == r.stretches.end() ? Stretch() : found->second;
    };
    // A rest's CPU share may round to nothing; it is measured all the same.
    const auto share = [](const Stretch& s) { return s.wallSeconds > 0 ? std::max(s.CpuShare(), 1e-9) : 0.0; };
    UlvoTest::PrintGoal("EmptyGraph CPU share of a core", share(stretch("EmptyGraph")), 0.02);
    UlvoTest::PrintGoal("StoppedRun CPU share of a core", share(stretch("StoppedRun")), 0.02);
    const char* const samples[] = {"ImageEffects", "DeferredShading"};
    for (int i = 0; i < 2; ++i)
    {
        const Stretch s = stretch(samples[i]);
        UlvoTest::PrintGoal(std::string(samples[i]) + " runs per second", s.RunsPerSecond(), 61.0);
        // What its frames cost when made back to back, at the rate it ran: no more than that.
        const double frames = s.RunsPerSecond() * r.sampleFrameCpu[i];
        std::printf("%s: one frame back to back %.2f ms of CPU; at %.2f runs a second %.2f%% of a core\n", samples[i],
                    1e3 * r.sampleFrameCpu[i], s.RunsPerSecond(), 100.0 * frames);
        // What a run costs in the editor's loop beyond its frame's own work (idle handling, the
        // pace, the toolkit's paint events).
        std::printf("%s: a run in the loop %.2f ms of CPU, %.2f ms beyond its frame\n", samples[i],
                    1e3 * s.CpuPerRun(), 1e3 * (s.CpuPerRun() - r.sampleFrameCpu[i]));
        UlvoTest::PrintGoal(std::string(samples[i]) + " CPU share / its frames' own CPU share",
                            frames > 0 ? s.CpuShare() / frames : 0.0, 1.5);
    }
    // A still sample at rest costs next to nothing; one that changes by itself runs in every frame at
    // rest as with "Run every frame".
    for (const auto& rest : r.rests)
        if (rest.second.first)
            UlvoTest::PrintGoal(rest.first + " at rest CPU share of a core", share(rest.second.second), 0.02);
        else
            std::printf("%s changes by itself: at rest %.2f runs a second, %.2f%% of a core\n", rest.first.c_str(),
                        rest.second.second.RunsPerSecond(), 100.0 * rest.second.second.CpuShare());
    const Stretch many = stretch("ManyFilters");
    const double frameRate = r.frame > 0 ? 1.0 / r.frame : 0.0;
    std::printf("ManyFilters: pointer moves answered after %.2f ms (median), %.2f ms (95%%), %.2f ms (most); a frame "
                "is %.2f ms\n",
                Quantile(r.latencies, 0.5), Quantile(r.latencies, 0.95),
                r.latencies.empty() ? 0.0 : r.latencies.back(), 1e3 * r.frame);
    UlvoTest::PrintGoal("ManyFilters frames per run (every frame runs)",
                        many.runs > 0 ? frameRate / many.RunsPerSecond() : 0.0, 1.05);
    UlvoTest::PrintGoal("ManyFilters pointer moves answered (95%), in frames",
                        r.frame > 0 && r.latencies.size() * 10 >= size_t(r.moves) * 9
                            ? Quantile(r.latencies, 0.95) / (1e3 * r.frame)
                            : 0.0,
                        1.0);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    UlvoTest::WxEnvironment environment(L"../../../UlvoEngine");
    environment.Start();
    for (const auto& entry :
         std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{{"EmptyGraph", EmptyGraph},
                                                                          {"StoppedRun", StoppedRun},
                                                                          {"ImageEffects", ImageEffects},
                                                                          {"DeferredShading", DeferredShading},
                                                                          {"ManyFilters", ManyFilters},
                                                                          {"EverySample", EverySample}})
        benchmark::RegisterBenchmark(entry.first, entry.second)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    PrintGoals();
    benchmark::Shutdown();
    environment.TearDown();
    return g_Results.failures.empty() ? 0 : 1;
}
