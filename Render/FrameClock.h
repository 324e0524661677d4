// The command-line run's clock: a fixed step per frame in place of the wall clock.
#pragma once

#include "Platform/System.h"

namespace UlvoRender
{
// While it lives, the process's clock, which every filter that reads the time reads, gives
// the time of the current frame: the frame's number (from 0) times the step, whatever the
// wall clock says. Loading and the first frame read 0.
class FrameClock
{
public:
    explicit FrameClock(double step)
        : m_dStep(step), m_Previous(Ulvo::Platform::SetClockSource([this] { return Now(); }))
    {
    }
    ~FrameClock() { Ulvo::Platform::SetClockSource(m_Previous); }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    void SetFrame(unsigned long frame) { m_ulFrame = frame; }
    double Now() const { return static_cast<double>(m_ulFrame) * m_dStep; }

private:
    double m_dStep;
    unsigned long m_ulFrame = 0;
    Ulvo::Platform::ClockSource m_Previous;
};
} // namespace UlvoRender
