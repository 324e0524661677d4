// Each frame's times of a command-line run.
#define GL_GLEXT_PROTOTYPES
#include "Render/Timings.h"

#include "Platform/FileWriting.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

namespace UlvoRender
{
namespace
{
bool IsCurrent(const Ulvo::Platform::CurrentGL& current)
{
    // One handle is enough, GLX or EGL. An empty CurrentGL stands for "nothing to time" in every
    // method of the timer.
    return current.eglContext || current.glxContext;
}

std::string Number(double value, int decimals)
{
    // snprintf cuts a longer text to fit the buffer instead of running past its end.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
} // namespace

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000 ns give 2000.5.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

std::string StartupLine(const std::vector<StartupPhase>& phases)
{
    // The start-up benchmark finds this exact prefix and splits the rest at commas and " ms", so a
    // change of wording must be made there too.
    std::string line = "Start-up (CPU time):";
    for (size_t i = 0; i < phases.size(); ++i)
        line += (i ? ", " : " ") + phases[i].m_sName + " " + Number(phases[i].m_dCpuMs, 0) + " ms";
    return line + ".";
}

void GpuFrameTimer::Begin()
{
    m_Context = Ulvo::Platform::GetCurrentGL();
    if (!IsCurrent(m_Context))
        return;
    glGenQueries(2, m_Queries);
    glQueryCounter(m_Queries[0], GL_TIMESTAMP);
}

void GpuFrameTimer::End()
{
    if (!IsCurrent(m_Context))
        return;
    // The frame may have left another context current, while the query names belong to Begin's.
    const Ulvo::Platform::CurrentGL now = Ulvo::Platform::GetCurrentGL();
    Ulvo::Platform::MakeCurrentAgain(m_Context);
    glQueryCounter(m_Queries[1], GL_TIMESTAMP);
    Ulvo::Platform::MakeCurrentAgain(now);
}

std::optional<double> GpuFrameTimer::Read()
{
    if (!IsCurrent(m_Context))
        return std::nullopt;
    const Ulvo::Platform::CurrentGL now = Ulvo::Platform::GetCurrentGL();
    Ulvo::Platform::MakeCurrentAgain(m_Context);
    GLuint64 begin = 0, end = 0;
    glGetQueryObjectui64v(m_Queries[0], GL_QUERY_RESULT, &begin);
    glGetQueryObjectui64v(m_Queries[1], GL_QUERY_RESULT, &end);
    Ulvo::Platform::MakeCurrentAgain(now);
    // This also empties m_Context, so a second Read gives none and the destructor finds nothing to
    // delete.
    Release();
    // The counters are unsigned nanoseconds: 2,500,000 apart gives 2.5 ms. An end before the begin
    // would wrap to a huge number, so it gives 0.
    return end >= begin ? static_cast<double>(end - begin) * 1e-6 : 0.0;
}

void GpuFrameTimer::Release()
{
    if (!IsCurrent(m_Context))
        return;
    const Ulvo::Platform::CurrentGL now = Ulvo::Platform::GetCurrentGL();
    Ulvo::Platform::MakeCurrentAgain(m_Context);
    glDeleteQueries(2, m_Queries);
    Ulvo::Platform::MakeCurrentAgain(now);
    m_Context = {};
}

std::string TimingsCsv(const std::vector<FrameTimes>& frames)
{
    // The rows below follow this column order. An unknown GPU time still keeps its comma, so a row
    // has seven fields, which the benchmark checks before it takes cpu_ms by position.
    std::string csv = "frame,clock_s,wall_ms,cpu_ms,gpu_ms,read_ms,write_ms\n";
    for (const FrameTimes& frame : frames)
        csv += std::to_string(frame.m_ulFrame) + "," + Number(frame.m_dClock, 6) + "," + Number(frame.m_dWallMs, 3) + "," +
               Number(frame.m_dCpuMs, 3) + "," +
               (frame.m_GpuMs ? Number(*frame.m_GpuMs, 3) : std::string()) + "," + Number(frame.m_dReadMs, 3) + "," +
               Number(frame.m_dWriteMs, 3) + "\n";
    return csv;
}

void WriteTimings(const std::filesystem::path& path, const std::vector<FrameTimes>& frames)
{
    try
    {
        Ulvo::Platform::WriteWholeFile(path, TimingsCsv(frames));
    }
    catch (const std::system_error& error)
    {
        // Only the error code's message is taken, which leaves out what what() may put before it.
        throw std::runtime_error("Could not write " + path.string() + ": " + error.code().message());
    }
}
} // namespace UlvoRender
