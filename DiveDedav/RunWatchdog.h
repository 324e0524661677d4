// The editor's watchdog over a graph run: a run that has not returned after the limit is interrupted.
#pragma once

#include "Platform/Sanitizers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Ulvo
{
namespace DiveDedav
{
// How long one run of the edited graph may take before it is interrupted: a loop whose test
// never fails would otherwise hold the editor (and its unsaved graph) for good.
constexpr std::chrono::milliseconds kRunTimeLimit{10000};
// The limit of this build: a build with the address sanitizer runs several times slower, and a run
// that only takes longer there has not stopped returning.
constexpr std::chrono::milliseconds kRunTimeLimitOfThisBuild = kRunTimeLimit * Ulvo::Platform::SanitizedSlowdown;

// Sets its flag when a run armed through Watch has not ended within the limit; the executer
// polls the flag at its interruption points. The watching thread waits on a clock of its own, so
// the run reads no clock. Made on the first run; the thread ends with the watchdog.
class RunWatchdog
{
public:
    RunWatchdog();
    ~RunWatchdog();
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

    // Arms the watchdog for the lifetime of the object; runs nested in a run (a box opened by a
    // filter) share the outer run's deadline.
    class Watch
    {
    public:
        explicit Watch(RunWatchdog& watchdog);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        RunWatchdog& m_Watchdog;
    };

    const std::atomic<bool>& GetFlag() const { return m_bExpired; }
    // The deadline the thread sleeps towards (an armed run's), the latest time point while it
    // sleeps towards none: there a run's limit shows exactly, where the flag would only bound it.
    std::chrono::steady_clock::time_point GetSleepingUntil();
    // The limit of the runs armed from now on, in place of kRunTimeLimitOfThisBuild (tests shorten
    // it); returns the previous one.
    static std::chrono::milliseconds SetLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds GetLimit();

private:
    void Arm();
    void Disarm();
    void WatchRuns();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::chrono::steady_clock::time_point m_Deadline;
    // The deadline the thread sleeps towards, the latest time point while it does not.
    std::chrono::steady_clock::time_point m_SleepingUntil = std::chrono::steady_clock::time_point::max();
    unsigned long m_ulRun = 0; // counts the armings, so that a wake-up for an ended run is ignored
    int m_iDepth = 0;
    bool m_bWaiting = false; // the thread waits for an arming, without a deadline
    bool m_bQuit = false;
    std::atomic<bool> m_bExpired{false};
    std::thread m_Thread;
};
} // namespace DiveDedav
} // namespace Ulvo
