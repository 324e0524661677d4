// The progress line and the summary of a command-line run.
#include "Editor/Render/Progress.h"

#include <cstdio>

namespace UlvoRender
{
namespace
{
double Seconds(Progress::Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Rate(unsigned long done, double seconds)
{
    // With no time elapsed there is no rate to divide out, so the text shows "-" instead.
    return seconds > 0.0 ? Fixed(static_cast<double>(done) / seconds, 1) : std::string("-");
}
} // namespace

Progress::Progress(std::ostream& out, bool onTerminal, unsigned long frames, Clock::time_point start)
    : m_Out(out), m_bOnTerminal(onTerminal), m_ulFrames(frames), m_Start(start)
{
}

// The percentage divides by frames, so it must not be zero. Rounding down keeps 100% for the last
// frame: 2 of 3 reads 66%.
std::string Progress::Line(unsigned long done, unsigned long frames, double seconds)
{
    std::string line = "Frame " + std::to_string(done) + " of " + std::to_string(frames) + " (" +
                       std::to_string(static_cast<unsigned long long>(done) * 100 / frames) + "%), " +
                       Rate(done, seconds) + " frames/s";
    // The time left assumes the average pace so far: 10 of 40 frames in 5 s gives 0.5 s a frame,
    // so 15.0 s. Before the first frame there is no pace to go by.
    if (done > 0 && done < frames)
        line += ", " + Fixed(seconds / static_cast<double>(done) * static_cast<double>(frames - done), 1) + " s left";
    return line;
}

void Progress::FramesDone(unsigned long done, Clock::time_point now)
{
    const std::string line = Line(done, m_ulFrames, Seconds(now - m_Start));
    if (m_bOnTerminal)
    {
        // Back to the line's start, the new text, and the rest of the old one cleared.
        m_Out << "\r" << line << "\033[K" << std::flush;
        m_bLineOpen = true;
        return;
    }
    // One line each time another tenth of the frames is done.
    const auto tenth = [this](unsigned long count) { return static_cast<unsigned long long>(count) * 10 / m_ulFrames; };
    // Comparing with done - 1 relies on a call for each frame in turn. Of 25 frames, the 3rd, 5th
    // and 8th print first; with ten or fewer, each one does.
    if (done > 0 && tenth(done) > tenth(done - 1))
        m_Out << line << std::endl;
}

// Also called when a run stops early, so done may be below m_ulFrames.
void Progress::Finish(unsigned long done, unsigned long files, const std::string& folder, Clock::duration writing,
                      Clock::time_point now)
{
    // The terminal's progress line has no line end yet; without one the summary would run on from
    // it.
    if (m_bLineOpen)
        m_Out << "\n";
    m_bLineOpen = false;
    const double seconds = Seconds(now - m_Start);
    m_Out << "Rendered " << done << (done == 1 ? " frame" : " frames") << " in " << Fixed(seconds, 2) << " s ("
          << Rate(done, seconds) << " frames/s); wrote " << files << (files == 1 ? " picture" : " pictures")
          << " to " << folder << " (PNG writing " << Fixed(Seconds(writing), 2) << " s)." << std::endl;
}
} // namespace UlvoRender
