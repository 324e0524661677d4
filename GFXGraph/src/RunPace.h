// The pace of the editor's continuous run: at most one run per frame of the display.
#pragma once

#include <chrono>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Frames follow one another at the display's rate from the first run on; a run is due in the
// first idle event of a frame that has had none. Frames keep their phase, so an idle event that
// comes late in a frame does not push the later frames back.
class RunPace
{
public:
    using Clock = std::chrono::steady_clock;

    // The length of a frame at the rate (hertz); a rate the display does not give (0, as under a
    // virtual screen) means 60 Hz.
    static Clock::duration FrameOfRate(double hertz);

    explicit RunPace(Clock::duration frame = FrameOfRate(0.0)) : m_Frame(frame) {}

    Clock::duration GetFrame() const { return m_Frame; }
    void SetFrame(Clock::duration frame) { m_Frame = frame; }
    // Whether the frame that holds the time point has had no run yet.
    bool IsDue(Clock::time_point now) const { return now >= m_NextFrame; }
    // A run at a time point when one was due: the next is due when the following frame begins.
    void Ran(Clock::time_point now);
    // From the time point until the next run is due; zero when it is due.
    Clock::duration UntilDue(Clock::time_point now) const;

private:
    Clock::duration m_Frame;
    Clock::time_point m_NextFrame{}; // the clock's epoch: the first run is due at once
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
