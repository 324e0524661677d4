// A frame of the command-line run against a frame of the editor's unpaced run, on the
// deferred-shading sample: the command's frame runs the graph and reads each window's picture
// back (PNG writing excluded), the editor's frame runs the graph through the "Flow Graph" pane's
// run and paints the window, as the pane does when nothing paces it. Before anything is timed,
// both pictures of the first frame are compared pixel by pixel; then each side's frames per second,
// the ratio of the paired frame times (target: at most 1.1) and, beside it, what writing one
// picture as a PNG file costs. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/Render_FrameBenchmark
#include "Editor/Render/Pictures.h"
#include "Editor/Render/RenderCommand.h"
#include "Editor/tests/SampleTestSupport.h"
#include "support/PairedTiming.h"
#include "support/TestFiles.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const std::wstring kSample = L"DeferredShading.xml";
const std::string kWindow = "Deferred";

// The editor's side: the sample opened in the pane, whose idle runs stop so that only the
// benchmark runs the graph.
class PaneFrames : public SampleTest::SampleFixture
{
public:
    PaneFrames()
    {
        SetUpTestSuite();
        SetUp();
        OpenSample(kSample);
        if (::testing::Test::HasFailure())
            throw std::runtime_error("the sample did not open in the pane");
        Controller().SetExecutionStopped(true);
    }
    ~PaneFrames() override { TearDown(); }
    void TestBody() override {}

    // The editor's frame: the graph's run, then the window painted, as the pane's run is followed
    // by the window's paint.
    void Frame()
    {
        Controller().ExecuteGraph();
        Window(kWindow).Redraw();
    }

    bool RanWithoutErrors() { return ErrorRows() == 0; }

    // What the X server shows in the window, as the command writes a picture.
    UlvoRender::Picture Shown()
    {
        UlvoRender::Picture picture;
        std::vector<unsigned long> pixels;
        if (!Ulvo::Platform::ReadWindowImage(Window(kWindow).GetWindowHandle(), picture.m_iWidth, picture.m_iHeight,
                                             pixels))
            return {};
        for (unsigned long pixel : pixels)
            picture.m_Rgb.insert(picture.m_Rgb.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8),
                                                       std::uint8_t(pixel)});
        return picture;
    }
};

// The command's side: a run of the sample's window in this process.
struct CommandFrames
{
    CommandFrames()
    {
        options.m_sBlueprint = Ulvo::Platform::PathFromWide(SampleTest::SamplePath(kSample)).lexically_normal().string();
        options.m_Windows = {kWindow};
        session = std::make_unique<UlvoRender::RenderSession>(options, messages);
    }

    // The command's frame without the PNG file: the run and the window's picture read back.
    UlvoRender::Picture Frame()
    {
        std::vector<UlvoRender::WindowPicture> pictures = session->RenderFrame(frame++, true);
        if (pictures.size() != 1)
            throw std::runtime_error("the command painted " + std::to_string(pictures.size()) + " windows");
        return std::move(pictures.front().m_Picture);
    }

    UlvoRender::RenderOptions options;
    std::ostringstream messages;
    std::unique_ptr<UlvoRender::RenderSession> session;
    unsigned long frame = 0;
};

std::unique_ptr<CommandFrames> g_pCommand;
std::unique_ptr<PaneFrames> g_pPane;

// Both first frames alike, pixel for pixel, on the same clock at frame 0.
bool FirstFramesAlike()
{
    g_pCommand->session->Prepare(std::cout);
    const UlvoRender::Picture command = g_pCommand->Frame();
    g_pPane->Frame();
    UlvoTest::WaitUntilSettled();
    const UlvoRender::Picture shown = g_pPane->Shown();
    size_t differing = 0;
    for (size_t i = 0; i < command.m_Rgb.size() && i < shown.m_Rgb.size(); ++i)
        differing += command.m_Rgb[i] != shown.m_Rgb[i];
    std::printf("command: %d x %d picture; editor: %d x %d shown, %zu channel values differ\n", command.m_iWidth,
                command.m_iHeight, shown.m_iWidth, shown.m_iHeight, differing);
    return g_pPane->RanWithoutErrors() && command.m_iWidth == shown.m_iWidth && command.m_iHeight == shown.m_iHeight &&
           command.m_Rgb == shown.m_Rgb && !command.m_Rgb.empty();
}

// What one picture's PNG file costs: encoding and writing it whole, the median of many.
double PngWritingSeconds(const UlvoRender::Picture& picture)
{
    UlvoTest::TestFiles files("ulvo render benchmark");
    std::vector<double> times;
    for (int i = 0; i < 51; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        UlvoRender::WritePicture(files.Root() / ("Deferred-" + std::to_string(i) + ".png"), picture);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return UlvoTest::Median(times);
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    UlvoTest::WxEnvironment environment(L"../../../UlvoEngine");
    environment.Start();
    int result = 0;
    try
    {
        // The command's clock is the process's from here on: the pane's graph loads on it too.
        g_pCommand = std::make_unique<CommandFrames>();
        g_pPane = std::make_unique<PaneFrames>();
        if (!FirstFramesAlike())
        {
            std::printf("The pictures differ: nothing timed.\n%s", g_pCommand->messages.str().c_str());
            result = 1;
        }
        else
        {
            const std::string name = "PairedFrameCommandAgainstEditor";
            UlvoTest::RegisterPaired(
                name, [] { g_pCommand->Frame(); }, [] { g_pPane->Frame(); }, [] { glFinish(); });
            UlvoTest::PairedRatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double command = reporter.CounterOf(name + "_median", "ours");
            const double editor = reporter.CounterOf(name + "_median", "theirs");
            const double png = PngWritingSeconds(g_pCommand->Frame());
            std::printf("command: %.2f ms a frame (%.1f frames/s) without PNG writing; editor's unpaced run: %.2f ms a "
                        "frame (%.1f frames/s)\n",
                        1e3 * command, command > 0 ? 1.0 / command : 0.0, 1e3 * editor, editor > 0 ? 1.0 / editor : 0.0);
            std::printf("PNG writing (not in the ratio): %.2f ms a picture, %.1f frames/s with it\n", 1e3 * png,
                        command + png > 0 ? 1.0 / (command + png) : 0.0);
            UlvoTest::PrintGoal(name + ": the command's frame / the editor's unpaced frame, median of paired runs",
                                reporter.CounterOf(name + "_median", "ratio"), 1.1);
        }
    }
    catch (const UlvoRender::RenderStop& stop)
    {
        std::printf("Nothing timed: %s\n%s", stop.m_sMessage.c_str(), g_pCommand ? g_pCommand->messages.str().c_str() : "");
        result = 1;
    }
    catch (const std::exception& error)
    {
        std::printf("Nothing timed: %s\n", error.what());
        result = 1;
    }
    g_pPane.reset();
    g_pCommand.reset();
    benchmark::Shutdown();
    environment.TearDown();
    return result;
}
