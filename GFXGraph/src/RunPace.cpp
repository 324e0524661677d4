// The continuous run's frames.
#include "GFXGraph/src/RunPace.h"

#include <cmath>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
RunPace::Clock::duration RunPace::FrameOfRate(double hertz)
{
    // Rates a display reports lie between a few hertz and a few hundred; anything else is no rate.
    const double rate = std::isfinite(hertz) && hertz >= 1.0 && hertz <= 1000.0 ? hertz : 60.0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void RunPace::Ran(Clock::time_point now)
{
    // The first run starts the frames; every run moves on past the frame it falls in.
    if (m_NextFrame == Clock::time_point())
        m_NextFrame = now;
    m_NextFrame += m_Frame * ((now - m_NextFrame) / m_Frame + 1);
}

RunPace::Clock::duration RunPace::UntilDue(Clock::time_point now) const
{
    return IsDue(now) ? Clock::duration::zero() : m_NextFrame - now;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
