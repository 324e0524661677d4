// The engine's system services: start-up, the unicode flag and the system clock.
#pragma once

namespace Ulvo
{
class System
{
public:
    // Nothing to set up on this platform; kept so the application calls it once at start-up.
    static void Init();

    // Chooses the wide forms of the command line and library loading; always true here.
    static bool m_bIsUnicodeOS;

    // Seconds since the process started, from a monotonic clock. Seconds since 1970
    // in a float would only resolve to minutes.
    static float GetCurrentSystemTime();
};
} // namespace Ulvo
