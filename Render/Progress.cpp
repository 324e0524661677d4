// The progress line and the summary of a command-line run.
#include "Render/Progress.h"

#include <cstdio>

namespace UlvoRender
{
namespace
{
// Measures a run's speed and prints it as progress lines and a summary. FramesDone expects to be
// called after each frame with a count that grows by one: the count 1 fixes the moment later rates
// are measured from, and each count is compared with the one before it. Finish uses the same rate
// and closes a line left open on a terminal.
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
} // namespace

Progress::Progress(std::ostream& out, bool onTerminal, unsigned long frames, Clock::time_point start)
    : m_Out(out), m_bOnTerminal(onTerminal), m_ulFrames(frames), m_Start(start)
{
}

double Progress::Rate(unsigned long done, Clock::time_point now) const
{
    // If the first frame ends at 2 s and the eleventh at 4 s, the rate is 10 / 2 = 5.0, not 11 /
    // 4.
    const bool afterFirst = m_FirstDone && done > 1 && now > *m_FirstDone;
    const double seconds = Seconds(now - (afterFirst ? *m_FirstDone : m_Start));
    return seconds > 0.0 ? static_cast<double>(afterFirst ? done - 1 : done) / seconds : 0.0;
}

std::string Progress::Line(unsigned long done, unsigned long frames, double rate)
{
    // The frame count must not be 0, as it divides here. The percentage rounds down, so 119 of 120
    // shows 99%.
    std::string line = "Frame " + std::to_string(done) + " of " + std::to_string(frames) + " (" +
                       std::to_string(static_cast<unsigned long long>(done) * 100 / frames) + "%), " +
                       (rate > 0.0 ? Fixed(rate, 1) : std::string("-")) + " frames/s";
    // With 30 frames to go at 20 frames/s this adds "1.5 s left".
    if (done > 0 && done < frames && rate > 0.0)
        line += ", " + Fixed(static_cast<double>(frames - done) / rate, 1) + " s left";
    return line;
}

void Progress::FramesDone(unsigned long done, Clock::time_point now)
{
    if (done == 1)
        m_FirstDone = now;
    const std::string line = Line(done, m_ulFrames, Rate(done, now));
    if (m_bOnTerminal)
    {
        // Back to the line's start, the new text, and the rest of the old one cleared.
        m_Out << "\r" << line << "\033[K" << std::flush;
        m_bLineOpen = true;
        return;
    }
    // One line each time another tenth of the frames is done.
    const auto tenth = [this](unsigned long count) { return static_cast<unsigned long long>(count) * 10 / m_ulFrames; };
    // Of 25 frames, the third gives the first line: 30 / 25 is 1, while 20 / 25 is 0. Below ten
    // frames, each one gives a line.
    if (done > 0 && tenth(done) > tenth(done - 1))
        m_Out << line << std::endl;
}

void Progress::Finish(unsigned long done, unsigned long files, const std::string& folder, Clock::duration writing,
                      Clock::time_point now)
{
    if (m_bLineOpen)
        m_Out << "\n";
    m_bLineOpen = false;
    const double rate = Rate(done, now);
    // A rate of 0 after finished frames means no time was measured and shows "-"; with no frame
    // done it shows "0.0".
    m_Out << "Rendered " << done << (done == 1 ? " frame" : " frames") << " in " << Fixed(Seconds(now - m_Start), 2)
          << " s (" << (rate > 0.0 || done == 0 ? Fixed(rate, 1) : std::string("-")) << " frames/s); wrote " << files
          << (files == 1 ? " picture" : " pictures") << " to " << folder << " (PNG writing "
          << Fixed(Seconds(writing), 2) << " s)." << std::endl;
}
} // namespace UlvoRender
