// Each frame's times of a command-line run (--timings): measured around the frame, kept as CSV rows.
#pragma once

#include "Platform/EGL.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace UlvoRender
{
// One frame's times. The CPU time is the process's (every thread, a software renderer's too).
struct FrameTimes
{
    unsigned long m_ulFrame = 0;
    double m_dClock = 0.0; // seconds on the run's clock
    double m_dWallMs = 0.0; // the graph's run and the windows' painting, as the wall clock measures it
    double m_dCpuMs = 0.0; // the same, as the process's CPU time measures it
    std::optional<double> m_GpuMs; // none when no context was current as the frame began
    double m_dReadMs = 0.0; // the pictures read back from their framebuffers
    double m_dWriteMs = 0.0; // the PNG files written
};

// The process's CPU time so far, in milliseconds (every thread, children not included).
double ProcessCpuMs();

// A part of the start-up and the process's CPU time it took.
struct StartupPhase
{
    std::string m_sName; // "plug-ins", "configuration", "load"
    double m_dCpuMs = 0.0;
};
// "Start-up (CPU time): plug-ins 210 ms, configuration 52 ms, load 103 ms."
std::string StartupLine(const std::vector<StartupPhase>& phases);

// The GPU's time of a frame: a timestamp query in the context current as the frame begins, and
// another in the same context as it ends, so that it nests in no query of a filter. Made and read
// only while that context lives. It owns its two queries and deletes them in their context when
// read or, a frame that failed between, when it goes (the command does not link the render
// device, whose owned names serve the filters).
class GpuFrameTimer
{
public:
    GpuFrameTimer() = default;
    GpuFrameTimer(const GpuFrameTimer&) = delete;
    GpuFrameTimer& operator=(const GpuFrameTimer&) = delete;
    ~GpuFrameTimer() { Release(); }

    // Takes the first timestamp when a context is current; otherwise there is nothing to time.
    void Begin();
    // Takes the second timestamp in the first one's context, then makes current again what was.
    void End();
    // The milliseconds between the two, which waits for the GPU to get there; none without Begin's
    // context. The queries are deleted.
    std::optional<double> Read();

private:
    // Deletes the queries in Begin's context, making current again what was; nothing without one.
    void Release();

    Ulvo::Platform::CurrentGL m_Context;
    unsigned int m_Queries[2] = {0, 0};
};

// "frame,clock_s,wall_ms,cpu_ms,gpu_ms,read_ms,write_ms" and one row per frame (an empty gpu_ms when the
// GPU time is not known).
std::string TimingsCsv(const std::vector<FrameTimes>& frames);
// Writes the CSV whole or not at all; throws std::runtime_error "Could not write <path>: <reason>".
void WriteTimings(const std::filesystem::path& path, const std::vector<FrameTimes>& frames);
} // namespace UlvoRender
