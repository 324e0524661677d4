// A frame of the command-line run against a frame of the editor's unpaced run, on the
// deferred-shading sample: the command's frame runs the graph and reads each window's picture
// back (PNG writing excluded), the editor's frame runs the graph through the "Flow Graph" pane's
// run and paints the window, as the pane does when nothing paces it. Before anything is timed,
// both pictures of the first frame are compared pixel by pixel; then each side's frames per second,
// the ratio of the paired frame times (target: at most 1.1) and, beside it, what writing one
// picture as a PNG file costs. The command makes its contexts through EGL and the editor through
// GLX on the display, which one process cannot do at once: the command's side runs in a child, this
// program started again with "--command-side", which renders a frame each time it is asked through
// a pipe and answers when the frame's picture is read; the pipe's round trip is part of the
// command's time (some tens of microseconds beside frames of milliseconds). Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/Render_FrameBenchmark
#include "Render/FrameClock.h"
#include "Render/Pictures.h"
#include "Render/RenderCommand.h"
#include "Editor/tests/SampleTestSupport.h"
#include "support/PairedTiming.h"
#include "support/TestFiles.h"

#include "Platform/Process.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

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

// The command's side in the child: a run of the sample's window. Each byte read from standard input
// asks for a frame: "f" is answered by one byte when the frame's picture was read, "p" by the
// picture itself ("<width> <height>\n" and its RGB bytes); a failure by "E" and its text.
int CommandSide()
{
    UlvoRender::RenderOptions options;
    options.m_sBlueprint = Ulvo::Platform::PathFromWide(SampleTest::SamplePath(kSample)).lexically_normal().string();
    options.m_Windows = {kWindow};
    std::ostringstream messages, listing;
    try
    {
        UlvoRender::RenderSession session(options, messages);
        session.Prepare(listing);
        unsigned long frame = 0;
        for (char asked = 0; ::read(STDIN_FILENO, &asked, 1) == 1;)
        {
            std::vector<UlvoRender::WindowPicture> pictures = session.RenderFrame(frame++, true);
            if (pictures.size() != 1)
                throw std::runtime_error("the command painted " + std::to_string(pictures.size()) + " windows");
            std::string answer = "k";
            if (asked == 'p')
            {
                const UlvoRender::Picture& picture = pictures.front().m_Picture;
                answer = std::to_string(picture.m_iWidth) + " " + std::to_string(picture.m_iHeight) + "\n" +
                         std::string(picture.m_Rgb.begin(), picture.m_Rgb.end());
            }
            if (::write(STDOUT_FILENO, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                return 1;
        }
    }
    catch (const UlvoRender::RenderStop& stop)
    {
        const std::string answer = "E" + stop.m_sMessage + "\n" + messages.str();
        return ::write(STDOUT_FILENO, answer.data(), answer.size()) > 0 ? 1 : 2;
    }
    catch (const std::exception& error)
    {
        const std::string answer = "E" + std::string(error.what()) + "\n" + messages.str();
        return ::write(STDOUT_FILENO, answer.data(), answer.size()) > 0 ? 1 : 2;
    }
    return 0;
}

// The command's side as this program sees it: the child and the pipes to it.
class CommandFrames
{
public:
    CommandFrames()
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            throw std::runtime_error("no pipes for the command's side");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&files, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&files, toChild[1]);
        posix_spawn_file_actions_addclose(&files, fromChild[0]);
        const std::string program = Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath()).string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--command-side"), nullptr};
        const int spawned = posix_spawn(&m_Child, program.c_str(), &files, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_iTo = toChild[1];
        m_iFrom = fromChild[0];
        if (spawned != 0)
            throw std::runtime_error("the command's side could not start");
    }
    ~CommandFrames()
    {
        ::close(m_iTo);
        ::close(m_iFrom);
        int status = 0;
        ::waitpid(m_Child, &status, 0);
    }

    // The command's frame without the PNG file: the run and the window's picture read back.
    void Frame()
    {
        Ask('f');
        if (Read(1) != "k")
            throw std::runtime_error("the command's side failed");
    }

    // A frame, and its picture.
    UlvoRender::Picture PictureFrame()
    {
        Ask('p');
        std::string header;
        for (std::string c = Read(1); c != "\n"; c = Read(1))
        {
            if (c.empty() || (header.empty() && c == "E"))
                throw std::runtime_error("the command's side failed: " + ReadAll());
            header += c;
        }
        UlvoRender::Picture picture;
        std::istringstream(header) >> picture.m_iWidth >> picture.m_iHeight;
        const std::string rgb = Read(size_t(picture.m_iWidth) * size_t(picture.m_iHeight) * 3);
        picture.m_Rgb.assign(rgb.begin(), rgb.end());
        return picture;
    }

private:
    void Ask(char what)
    {
        if (::write(m_iTo, &what, 1) != 1)
            throw std::runtime_error("the command's side has gone");
    }
    std::string Read(size_t size)
    {
        std::string bytes(size, '\0');
        size_t got = 0;
        for (ssize_t n = 0; got < size && (n = ::read(m_iFrom, &bytes[got], size - got)) > 0;)
            got += size_t(n);
        bytes.resize(got);
        return bytes;
    }
    std::string ReadAll()
    {
        std::string text;
        for (std::string piece = Read(256); !piece.empty(); piece = Read(256))
            text += piece;
        return text;
    }

    pid_t m_Child = -1;
    int m_iTo = -1;
    int m_iFrom = -1;
};

std::unique_ptr<CommandFrames> g_pCommand;
std::unique_ptr<PaneFrames> g_pPane;

// Both first frames alike, pixel for pixel, on the same clock at frame 0.
bool FirstFramesAlike()
{
    const UlvoRender::Picture command = g_pCommand->PictureFrame();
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
    if (argc > 1 && std::string(argv[1]) == "--command-side")
        return CommandSide();
    UlvoTest::InitializeRepeated(argc, argv);
    // The pane's graph loads and runs at frame 0 of a command's clock, as the command's first frame.
    const UlvoRender::FrameClock clock(1.0 / 60.0);
    UlvoTest::WxEnvironment environment(L"../../../UlvoEngine");
    environment.Start();
    int result = 0;
    try
    {
        g_pCommand = std::make_unique<CommandFrames>();
        g_pPane = std::make_unique<PaneFrames>();
        if (!FirstFramesAlike())
        {
            std::printf("The pictures differ: nothing timed.\n");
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
            const double png = PngWritingSeconds(g_pCommand->PictureFrame());
            std::printf("command: %.2f ms a frame (%.1f frames/s) without PNG writing; editor's unpaced run: %.2f ms a "
                        "frame (%.1f frames/s)\n",
                        1e3 * command, command > 0 ? 1.0 / command : 0.0, 1e3 * editor, editor > 0 ? 1.0 / editor : 0.0);
            std::printf("PNG writing (not in the ratio): %.2f ms a picture, %.1f frames/s with it\n", 1e3 * png,
                        command + png > 0 ? 1.0 / (command + png) : 0.0);
            UlvoTest::PrintGoal(name + ": the command's frame / the editor's unpaced frame, median of paired runs",
                                reporter.CounterOf(name + "_median", "ratio"), 1.1);
        }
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
