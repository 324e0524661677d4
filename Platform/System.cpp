// The engine's system services on Linux.
#include "Platform/System.h"

#include <chrono>
#include <utility>

namespace
{
// Taken when the library's static objects are built, that is at process start.
const std::chrono::steady_clock::time_point g_ProcessStart = std::chrono::steady_clock::now();

Ulvo::Platform::ClockSource& Clock()
{
    static Ulvo::Platform::ClockSource source;
    return source;
}
} // namespace

namespace Ulvo
{
bool System::m_bIsUnicodeOS = true;

void System::Init() {}

float System::GetCurrentSystemTime()
{
    if (Platform::ClockSource& source = Clock())
        return static_cast<float>(source());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - g_ProcessStart;
    return static_cast<float>(elapsed.count());
}

namespace Platform
{
ClockSource SetClockSource(ClockSource source)
{
    return std::exchange(Clock(), std::move(source));
}
} // namespace Platform
} // namespace Ulvo
