// The watchdog's thread: sleeps until the armed run's deadline and then sets the flag.
#include "DiveDedav/RunWatchdog.h"

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
std::atomic<long long> g_llLimitMilliseconds{kRunTimeLimitOfThisBuild.count()};
} // namespace

RunWatchdog::RunWatchdog() : m_Thread(&RunWatchdog::WatchRuns, this) {}

RunWatchdog::~RunWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bQuit = true;
    }
    m_Changed.notify_one();
    m_Thread.join();
}

std::chrono::milliseconds RunWatchdog::SetLimit(std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(g_llLimitMilliseconds.exchange(limit.count()));
}

std::chrono::milliseconds RunWatchdog::GetLimit()
{
    return std::chrono::milliseconds(g_llLimitMilliseconds.load());
}

RunWatchdog::Watch::Watch(RunWatchdog& watchdog) : m_Watchdog(watchdog)
{
    m_Watchdog.Arm();
}

RunWatchdog::Watch::~Watch()
{
    m_Watchdog.Disarm();
}

std::chrono::steady_clock::time_point RunWatchdog::GetSleepingUntil()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_SleepingUntil;
}

void RunWatchdog::Arm()
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_iDepth++ > 0)
            return;
        m_bExpired = false;
        m_Deadline = std::chrono::steady_clock::now() + GetLimit();
        ++m_ulRun;
        // A thread that still sleeps towards an earlier run's deadline finds this one when it wakes,
        // unless this deadline comes first (the limit was shortened); one that waits without a
        // deadline always needs a call.
        wake = m_bWaiting || m_Deadline < m_SleepingUntil;
    }
    if (wake)
        m_Changed.notify_one();
}

void RunWatchdog::Disarm()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (--m_iDepth == 0)
        m_bExpired = false;
}

void RunWatchdog::WatchRuns()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_bQuit)
    {
        if (m_iDepth == 0)
        {
            m_bWaiting = true;
            m_Changed.wait(lock);
            m_bWaiting = false;
            continue;
        }
        const unsigned long run = m_ulRun;
        const std::chrono::steady_clock::time_point deadline = m_Deadline;
        m_SleepingUntil = deadline;
        m_Changed.wait_until(lock, deadline);
        m_SleepingUntil = std::chrono::steady_clock::time_point::max();
        if (!m_bQuit && m_iDepth > 0 && m_ulRun == run && std::chrono::steady_clock::now() >= deadline)
        {
            m_bExpired = true;
            // Until this run ends: the next arming starts a new watch.
            m_bWaiting = true;
            m_Changed.wait(lock, [&] { return m_bQuit || m_ulRun != run || m_iDepth == 0; });
            m_bWaiting = false;
        }
    }
}
} // namespace DiveDedav
} // namespace Ulvo
