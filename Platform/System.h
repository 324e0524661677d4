// The engine's system services: start-up, the unicode flag and the system clock.
#pragma once

#include <functional>

namespace Ulvo
{
class System
{
public:
    // Nothing to set up on this platform; kept so the application calls it once at start-up.
    static void Init();

    // Chooses the wide forms of the command line and library loading; always true here.
    static bool m_bIsUnicodeOS;

    // Seconds since the process started, from a monotonic clock (or the clock source a
    // test set). Seconds since 1970 in a float would only resolve to minutes.
    static float GetCurrentSystemTime();
};

namespace Platform
{
// Seconds, as GetCurrentSystemTime hands them out.
using ClockSource = std::function<double()>;
// Replaces the clock for the whole process (tests step time by hand); an empty function
// restores the monotonic clock. Returns the previous source. Not synchronised: the clock is set
// and read on one thread, as everything of the editor runs on the GUI thread.
ClockSource SetClockSource(ClockSource source);
} // namespace Platform
} // namespace Ulvo
