// The command's fixed cost on the deferred-shading sample: the staged program run for 1 frame and
// for 61 frames in turn, each a process of its own, its CPU time (every thread, children included)
// taken from the system when it ends. One frame costs the difference over 60; the fixed cost is a
// 1-frame run less one frame. It is split into the start-up's parts that the run's summary gives
// (plug-ins, configuration, load), the first frame's shader builds (its CPU time less a later
// frame's, from the timings file) and the rest (the process's start and end: libraries, release).
// Goal: the fixed cost without the shader builds at most 10 frames' worth. Needs no display:
//     build/UlvoEngine/bin/Benchmarks/Render_StartupBenchmark
#include "Render/tests/RenderTestSupport.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/TestFiles.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace RenderTest;

constexpr int kPairs = 5;

// What one run of the program gave.
struct Run
{
    int status = -1;
    double cpuMs = 0.0; // the process's, from the system
    std::map<std::string, double> phases; // the summary's start-up parts
    std::vector<double> frameCpuMs; // the timings file's
    std::string err;
};

double Milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) * 1e-3;
}

// "Start-up (CPU time): plug-ins 210 ms, configuration 52 ms, load 103 ms."
std::map<std::string, double> Phases(const std::string& out)
{
    std::map<std::string, double> phases;
    const std::string start = "Start-up (CPU time): ";
    const size_t at = out.find(start);
    if (at == std::string::npos)
        return phases;
    std::istringstream parts(out.substr(at + start.size(), out.find('\n', at) - at - start.size()));
    for (std::string part; std::getline(parts, part, ',');)
    {
        const size_t ms = part.rfind(" ms");
        const size_t space = part.rfind(' ', ms - 1);
        if (ms == std::string::npos || space == std::string::npos)
            continue;
        phases[part.substr(part.find_first_not_of(' '), space - part.find_first_not_of(' '))] =
            std::stod(part.substr(space + 1, ms - space - 1));
    }
    return phases;
}

// The cpu_ms column of a timings file.
std::vector<double> FrameCpuMs(const fs::path& csv)
{
    std::vector<double> times;
    std::istringstream lines(ReadBytes(csv));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
    {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        if (fields.size() == 7)
            times.push_back(std::stod(fields[3]));
    }
    return times;
}

Run RunCommand(unsigned long frames, const fs::path& folder)
{
    const fs::path out = folder / ("out-" + std::to_string(frames));
    const fs::path timings = folder / ("timings-" + std::to_string(frames) + ".csv");
    const pid_t child = StartProgram({StagedProgram(), Staged(L"DeferredShading.xml"), "--frames", std::to_string(frames),
                                      "--every", "60", "--windows", "Deferred", "--output", out.string(), "--timings",
                                      timings.string()},
                                     folder);
    Run run;
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    run.phases = Phases(ReadBytes(folder / "stdout.txt"));
    run.frameCpuMs = FrameCpuMs(timings);
    run.err = ReadBytes(folder / "stderr.txt");
    return run;
}
} // namespace

int main()
{
    UlvoTest::TestFiles files("ulvo render startup benchmark");
    // Checked first: both runs end well, give every part, and write frame 0 alike.
    const Run one = RunCommand(1, files.Root());
    const Run many = RunCommand(61, files.Root());
    const std::string first = ReadBytes(files.Root() / "out-1" / "Deferred-0.png");
    const std::string again = ReadBytes(files.Root() / "out-61" / "Deferred-00.png");
    std::printf("1 frame: status %d, %zu timed frames; 61 frames: status %d, %zu timed frames; frame 0's picture %zu "
                "bytes, %s\n",
                one.status, one.frameCpuMs.size(), many.status, many.frameCpuMs.size(), first.size(),
                !first.empty() && first == again ? "the same in both runs" : "NOT the same in both runs");
    if (one.status != 0 || many.status != 0 || one.frameCpuMs.size() != 1 || many.frameCpuMs.size() != 61 ||
        one.phases.size() != 3 || first.empty() || first != again)
    {
        std::printf("Nothing timed.\n%s%s", one.err.c_str(), many.err.c_str());
        return 1;
    }

    std::vector<double> frameMs, fixedMs, shaderMs, restMs;
    std::map<std::string, std::vector<double>> phaseMs;
    for (int pair = 0; pair < kPairs; ++pair)
    {
        const Run a = RunCommand(1, files.Root());
        const Run b = RunCommand(61, files.Root());
        if (a.status != 0 || b.status != 0 || a.frameCpuMs.size() != 1 || b.frameCpuMs.size() != 61)
        {
            std::printf("A run failed: nothing timed.\n%s%s", a.err.c_str(), b.err.c_str());
            return 1;
        }
        const double frame = (b.cpuMs - a.cpuMs) / 60.0;
        const double fixed = a.cpuMs - frame;
        const double shaders = a.frameCpuMs[0] - UlvoTest::Median({b.frameCpuMs.begin() + 1, b.frameCpuMs.end()});
        double parts = shaders;
        for (const auto& phase : a.phases)
        {
            phaseMs[phase.first].push_back(phase.second);
            parts += phase.second;
        }
        frameMs.push_back(frame);
        fixedMs.push_back(fixed);
        shaderMs.push_back(shaders);
        restMs.push_back(fixed - parts);
    }
    const double frame = UlvoTest::Median(frameMs);
    const double fixed = UlvoTest::Median(fixedMs);
    const double shaders = UlvoTest::Median(shaderMs);
    std::printf("one frame: %.1f ms of CPU time (61 frames less 1 frame, over 60)\n", frame);
    std::printf("fixed cost: %.1f ms (%.1f frames' worth), of which:\n", fixed, frame > 0 ? fixed / frame : 0.0);
    for (const char* phase : {"plug-ins", "configuration", "load"})
        std::printf("  %-28s %8.1f ms\n", phase, UlvoTest::Median(phaseMs[phase]));
    std::printf("  %-28s %8.1f ms\n", "first frame's shader builds", shaders);
    std::printf("  %-28s %8.1f ms\n", "the rest (process start, end)", UlvoTest::Median(restMs));
    UlvoTest::PrintGoal("Render_Startup: the fixed cost without the shader builds, in frames (medians of " +
                            std::to_string(kPairs) + " alternating runs)",
                        frame > 0 ? (fixed - shaders) / frame : 0.0, 10.0);
    return 0;
}
