// Live shaders, timed in the real graph pane on the deferred-shading sample, its shaders copied into a
// temporary content root and the driver's shader cache off (every text compiles in full, as an
// edit's does). The reload: from the write of the lighting shader
// ("Content/Shader/ShadeBuffer/ShadeBuffer.comp", switched between its own light and a flat magenta
// one) to the first frame whose window shows the new picture, beside the compile of that file alone
// (compile, link and the driver's code generation at the program's first run, by a lighting filter
// of its own fed the graph's inputs) and one frame as the user sees it (from an edit of a parameter,
// the occlusion's "Bypass", to its picture); the goal is at most one frame more than the compile.
// The watch: the process's CPU while the sample runs, with the watch on and off in pairs of
// stretches; the goal is the two equal within noise. Checks first that each edit changes the picture
// and that undoing it gives the old picture back.
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/Editor_ShaderReloadBenchmark
#include "Editor/tests/SampleTestSupport.h"

#include "GFXGraph/src/ShaderReloader.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "support/ContentRootCopy.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/RecordingInstrumenter.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using UlvoEditor::DiveDedavEditor::BlueprintController;
using UlvoTest::Median;

constexpr int kTrials = 5; // each: a reload each way, and an edit of a parameter each way
constexpr int kWatchPairs = 8; // pairs of stretches, one with the watch on, one with it off
constexpr double kStretchSeconds = 1.5;
constexpr int kTextRows = 60; // the frame-rate text over the scene, which changes from run to run
constexpr int kProbes = 4; // pixels that tell the two pictures apart, far from one another

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The graph pane with the error list beside it, as the sample tests build it.
class ReloadPane : public SampleTest::SampleFixture
{
public:
    ReloadPane()
    {
        SetUpTestSuite();
        SetUp();
    }
    ~ReloadPane() override { TearDown(); }
    void TestBody() override {}

    using SampleFixture::Configuration;
    using SampleFixture::Controller;
    using SampleFixture::Core;
    using SampleFixture::ErrorRow;
    using SampleFixture::ErrorRows;
    using SampleFixture::OpenSample;
    using SampleFixture::Panel;
    using SampleFixture::Window;

    // The scene below the text, every other pixel of every other row, as the X server shows it.
    std::vector<unsigned long> Scene()
    {
        Ulvo::RenderWindowWx& window = Window("Deferred");
        const wxSize size = window.GetClientSize();
        std::vector<unsigned long> scene;
        for (int y = kTextRows; y < size.y; y += 2)
            for (int x = 0; x < size.x; x += 2)
                scene.push_back(PixelOf(window, x, y));
        return scene;
    }
    wxPoint SceneAt(size_t index)
    {
        const int columns = (Window("Deferred").GetClientSize().x + 1) / 2;
        return wxPoint(2 * int(index % size_t(columns)), kTextRows + 2 * int(index / size_t(columns)));
    }
    unsigned long PixelAt(const wxPoint& at) { return PixelOf(Window("Deferred"), at.x, at.y); }

private:
    // The editor's main loop, in which the file watcher is made.
    UlvoTest::ActiveEventLoop m_Loop;

public:
    // Runs the main loop until the scene is the same in three reads in a row; returns it.
    std::vector<unsigned long> SettledScene()
    {
        std::vector<unsigned long> last;
        int same = 0;
        UlvoTest::WaitFor(
            [&] {
                const std::vector<unsigned long> now = Scene();
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            60000);
        if (same < 3)
            throw std::runtime_error("the deferred-shading sample's picture does not settle");
        return last;
    }

    Ulvo::OpenGL::BaseFilter& FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*entry.first);
        throw std::runtime_error("no " + type);
    }
};

// The toolkit's own main loop, as the editor's runs, until the check holds after one of its
// iterations since the first run of the graph (the picture changes only once a run has drawn it and
// its window painted it), or the time is up; the seconds from the start until it held (negative when
// it did not).
template <typename Check>
double SecondsUntil(const BlueprintController& controller, Clock::time_point start, Check&& check,
                    double timeout = 30.0)
{
    const unsigned long runs = controller.GetRunCount();
    for (;;)
    {
        g_main_context_iteration(nullptr, TRUE);
        if (controller.GetRunCount() != runs && check())
            return std::chrono::duration<double>(Clock::now() - start).count();
        if (std::chrono::duration<double>(Clock::now() - start).count() > timeout)
            return -1.0;
    }
}

// Builds the lighting shader's program, as the file is now, for a lighting filter outside the graph
// whose inputs are those of the graph's filter (it writes what the graph's writes), and runs it once
// with its context current; the seconds that took less those of a second run.
double CompileAlone(ReloadPane& pane, Ulvo::OpenGL::BaseFilter& graphs)
{
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(pane.Core());
    const std::shared_ptr<Ulvo::DiveDedav::Filter> created =
        registry.CreateFilter("OpenGL.ShadeBuffer", Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize);
    auto& own = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*created);
    auto& configuration = pane.Configuration();
    auto& device = dynamic_cast<Ulvo::OpenGL::Device&>(*configuration.GetRenderDevices().front());
    auto& context = dynamic_cast<Ulvo::OpenGL::Context&>(*configuration.GetContexts().front());
    Ulvo::DiveDedav::DefaultScopeExecuter executer;
    own.MakeCurrent();
    glFinish(); // the sample's last frame is not the compile's
    const Clock::time_point start = Clock::now();
    own.InitResources(device, context);
    // The shader's ports exist once its program has linked: each takes what the graph's of that name holds.
    for (const auto& port : own.GetPortHandles())
        for (const auto& fed : graphs.GetPortHandles())
            if (!port->IsSourcePort() && port->GetName() == fed->GetName())
                port->TakeDataFrom(*fed);
    own.Execute(executer);
    glFinish();
    const Clock::time_point built = Clock::now();
    own.Execute(executer);
    glFinish();
    const Clock::time_point again = Clock::now();
    own.ReleaseResources(device, context);
    return std::chrono::duration<double>((built - start) - (again - built)).count();
}

void Write(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Pixels of the scene that tell two settled pictures apart, far from one another, with their values
// in each; throws when fewer differ.
struct Probes
{
    std::vector<wxPoint> at;
    std::vector<unsigned long> before, after;
};
Probes ProbesApart(ReloadPane& pane, const std::vector<unsigned long>& before, const std::vector<unsigned long>& after,
                   const std::string& what)
{
    std::vector<size_t> differing;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            differing.push_back(i);
    std::printf("%s changes %zu of %zu pixels of the scene\n", what.c_str(), differing.size(), before.size());
    if (differing.size() < size_t(kProbes))
        throw std::runtime_error(what + " does not show");
    Probes probes;
    for (int i = 0; i < kProbes; ++i)
    {
        const size_t index = differing[size_t(i) * differing.size() / kProbes];
        probes.at.push_back(pane.SceneAt(index));
        probes.before.push_back(before[index]);
        probes.after.push_back(after[index]);
    }
    return probes;
}

int Run()
{
    UlvoTest::ContentRootCopy content("ulvo-reload-benchmark", UlvoTest::Unedited);
    const std::filesystem::path shader = content.Root() / "Content/Shader/ShadeBuffer/ShadeBuffer.comp";
    const std::string lit = UlvoTest::ReadText(shader);
    const std::string store = "imageStore(Target, texel, vec4(shaded, color.a));";
    const size_t at = lit.find(store);
    if (at == std::string::npos)
        throw std::runtime_error("the lighting shader has no store of its light");
    std::string magenta = lit;
    magenta.replace(at, store.size(), "imageStore(Target, texel, vec4(1.0, 0.0, 1.0, color.a));");
    // Each text is new to the driver, as an edit is (and the driver's shader cache is off).
    int texts = 0;
    auto unique = [&texts](const std::string& text) {
        return text + "const float ReloadTrial = " + std::to_string(++texts) + ".0;\n";
    };

    ReloadPane pane;
    pane.OpenSample(L"DeferredShading.xml");
    const std::vector<unsigned long> litScene = pane.SettledScene();

    // The checks: the edit shows and undoing it gives the old picture back; so does the other edit,
    // the occlusion's "Bypass" in its pane, which needs no compile.
    Write(shader, unique(magenta));
    const Probes light = ProbesApart(pane, litScene, pane.SettledScene(), "The magenta light");
    Write(shader, unique(lit));
    UlvoTest::RecordingInstrumenter occlusionPane;
    pane.FilterOfType("OpenGL.SSAO").Instrument(occlusionPane);
    bool& bypass = occlusionPane.Bound<bool>("Bypass");
    if (pane.SettledScene() != litScene)
        throw std::runtime_error("the old lighting shader does not give the old picture back");
    bypass = !bypass;
    const Probes occlusion = ProbesApart(pane, litScene, pane.SettledScene(), "The occlusion's \"Bypass\"");
    bypass = !bypass;
    if (pane.SettledScene() != litScene || pane.ErrorRows() != 0)
        throw std::runtime_error("the occlusion does not give the old picture back, or the sample reported an error");
    auto shows = [&](const Probes& probes, bool after) {
        for (size_t i = 0; i < probes.at.size(); ++i)
            if (pane.PixelAt(probes.at[i]) != (after ? probes.after : probes.before)[i])
                return false;
        return true;
    };
    // The time from an edit to the first picture that shows it; throws when none does.
    auto shown = [&](const std::function<void()>& edit, const Probes& probes, bool after) {
        const Clock::time_point start = Clock::now();
        edit();
        const double seconds = SecondsUntil(pane.Controller(), start, [&] { return shows(probes, after); });
        if (seconds < 0)
            throw std::runtime_error("an edit did not show within 30 s");
        return seconds;
    };

    // The pace's frame: the time between two runs while the sample runs.
    const unsigned long runsBefore = pane.Controller().GetRunCount();
    const Clock::time_point frameStart = Clock::now();
    UlvoTest::RunMainLoopFor(unsigned(kStretchSeconds * 1000));
    const double pace = std::chrono::duration<double>(Clock::now() - frameStart).count() /
                        double(std::max(1ul, pane.Controller().GetRunCount() - runsBefore));

    // In each trial a saved lighting shader, the same file compiled alone, and a parameter edited.
    Ulvo::OpenGL::BaseFilter& lighting = pane.FilterOfType("OpenGL.ShadeBuffer");
    if (CompileAlone(pane, lighting) <= 0)
        throw std::runtime_error("the lighting filter of its own did not run");
    std::vector<double> reloads, compiles, added, edits;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        for (const bool edited : {true, false})
        {
            reloads.push_back(shown([&] { Write(shader, unique(edited ? magenta : lit)); }, light, edited));
            // The compile alone: the same file built into a program of a lighting filter of its own,
            // fed the graph's inputs, and run once, less a second run (the driver makes the
            // program's code for the state it runs in at its first run).
            compiles.push_back(CompileAlone(pane, lighting));
            added.push_back(reloads.back() - compiles.back());
            std::printf("reload %zu (%s): %.1f ms from the write to the new picture, the compile alone %.1f ms\n",
                        reloads.size(), edited ? "to magenta" : "back to its light", 1e3 * reloads.back(),
                        1e3 * compiles.back());
        }
        // One frame as the user sees it: from an edit of a parameter to the picture that shows it,
        // with the lighting shader's own light.
        for (const bool edited : {true, false})
        {
            edits.push_back(shown([&] { bypass = !bypass; }, occlusion, edited));
            std::printf("edit %zu: %.1f ms from the occlusion's \"Bypass\" to its picture\n", edits.size(),
                        1e3 * edits.back());
        }
    }
    Write(shader, unique(lit));
    pane.SettledScene();
    const double frame = Median(edits);
    std::printf("Reload: %.1f ms (median of %zu) from the write to the first frame with the new picture; the compile "
                "alone %.1f ms; the reload adds %.1f ms to the compile (median of the trials); one frame, from an "
                "edit to its picture, %.1f ms; the pace's frame %.1f ms\n",
                1e3 * Median(reloads), reloads.size(), 1e3 * Median(compiles), 1e3 * Median(added), 1e3 * frame, 1e3 * pace);

    // The watch's cost: the CPU share of the running sample with the watch on and off, in pairs of
    // stretches in turn (on first, then off first), each pair's ratio on over off.
    UlvoEditor::DiveDedavEditor::ShaderReloader& reloader = pane.Panel().GetShaderReloader();
    std::vector<double> on, off, ratios;
    for (int pair = 0; pair < kWatchPairs; ++pair)
    {
        double share[2] = {0.0, 0.0};
        for (const bool watching : {pair % 2 == 0, pair % 2 != 0})
        {
            reloader.SetWatching(watching);
            const double cpu = ProcessCpuSeconds();
            const unsigned long runs = pane.Controller().GetRunCount();
            const Clock::time_point start = Clock::now();
            UlvoTest::RunMainLoopFor(unsigned(kStretchSeconds * 1000));
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            share[watching ? 0 : 1] = (ProcessCpuSeconds() - cpu) / wall;
            std::printf("watch %s: %.2f%% of a core, %lu runs in %.2f s\n", watching ? "on " : "off",
                        100.0 * share[watching ? 0 : 1], pane.Controller().GetRunCount() - runs, wall);
        }
        on.push_back(share[0]);
        off.push_back(share[1]);
        ratios.push_back(share[1] > 0 ? share[0] / share[1] : 0.0);
    }
    reloader.SetWatching(true);
    std::printf("Watch: the running sample takes %.2f%% of a core with the watch on, %.2f%% with it off (medians); "
                "%zu folders watched\n",
                100.0 * Median(on), 100.0 * Median(off), reloader.GetWatchedFolders().size());
    if (reloader.GetWatchedFolders().empty() || pane.ErrorRows() != 0)
        throw std::runtime_error("nothing was watched, or the sample reported an error");

    UlvoTest::PrintGoal("ShaderReload (write to new picture - compile alone) in frames",
                        frame > 0 ? std::max(Median(added), 1e-9) / frame : 0.0, 1.0);
    UlvoTest::PrintGoal("ShaderWatch CPU share with the watch on / off (median of the pairs)", Median(ratios), 1.1);
    return 0;
}
} // namespace

int main()
{
    // Every compile is done in full, as that of a text the driver has not seen.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    UlvoTest::WxEnvironment environment(L"../../../UlvoEngine");
    environment.Start();
    int result = 1;
    try
    {
        result = Run();
    }
    catch (const std::exception& error)
    {
        std::printf("ShaderReload failed: %s\n", error.what());
    }
    environment.TearDown();
    return result;
}
