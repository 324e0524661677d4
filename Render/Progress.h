// The command-line run's progress: one line redrawn in place on a terminal, one line per tenth of
// the frames elsewhere, and a summary at the end.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace UlvoRender
{
class Progress
{
public:
    using Clock = std::chrono::steady_clock;

    // onTerminal: the stream is a terminal, where the line is redrawn in place.
    Progress(std::ostream& out, bool onTerminal, unsigned long frames, Clock::time_point start = Clock::now());

    // The frame count done so far (from 1 to the frame count), at the time given.
    void FramesDone(unsigned long done, Clock::time_point now = Clock::now());
    // Ends the progress line and writes the summary: frames, time, frames per second, the files
    // written and where, and what writing them cost.
    void Finish(unsigned long done, unsigned long files, const std::string& folder, Clock::duration writing,
                Clock::time_point now = Clock::now());

    // "Frame 12 of 120 (10%), 45.2 frames/s, 2.4 s left"; a rate of 0 is not known ("-").
    static std::string Line(unsigned long done, unsigned long frames, double rate);

private:
    // Frames per second leave the start-up out: once more than one frame is done, the frames after
    // the first over the time since it ended (the first frame builds the shaders); until then the
    // frames over the time since the start.
    double Rate(unsigned long done, Clock::time_point now) const;

    std::ostream& m_Out;
    bool m_bOnTerminal;
    unsigned long m_ulFrames;
    Clock::time_point m_Start;
    std::optional<Clock::time_point> m_FirstDone;
    bool m_bLineOpen = false;
};
} // namespace UlvoRender
