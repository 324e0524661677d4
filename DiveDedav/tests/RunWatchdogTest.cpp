// The run watchdog: its flag is set once an armed run passes the limit, cleared when the run ends.
#include "DiveDedav/RunWatchdog.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Ulvo::DiveDedav::RunWatchdog;

class RunWatchdogTest : public ::testing::Test
{
protected:
    void TearDown() override { RunWatchdog::SetLimit(m_Previous); }

    // Polls the condition until it holds or the time is up; returns how long it took.
    static milliseconds TimeUntil(const std::function<bool()>& condition, milliseconds patience)
    {
        const steady_clock::time_point start = steady_clock::now();
        while (!condition() && steady_clock::now() - start < patience)
            std::this_thread::yield();
        return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    }
    static milliseconds TimeUntilExpired(const RunWatchdog& watchdog, milliseconds patience)
    {
        return TimeUntil([&] { return watchdog.GetFlag().load(); }, patience);
    }

    const milliseconds m_Previous = RunWatchdog::GetLimit();
};

// The limit the editor ships, exactly: an armed run's deadline, which the thread sleeps towards,
// lies ten seconds after the run started (the sanitizer's slowdown times that in a sanitized build).
TEST_F(RunWatchdogTest, ARunsDeadlineIsTheShippedLimitAfterItStarted)
{
    const milliseconds shipped(10000);
    const milliseconds limit = shipped * (UlvoTest::UnderAddressSanitizer ? UlvoTest::DeadlineFactor : 1);
    EXPECT_EQ(shipped, Ulvo::DiveDedav::kRunTimeLimit);
    EXPECT_EQ(limit, RunWatchdog::GetLimit());

    RunWatchdog watchdog;
    const steady_clock::time_point before = steady_clock::now();
    const RunWatchdog::Watch watch(watchdog);
    const steady_clock::time_point after = steady_clock::now();
    steady_clock::time_point deadline = steady_clock::time_point::max();
    ASSERT_LT(TimeUntil(
                  [&] {
                      deadline = watchdog.GetSleepingUntil();
                      return deadline != steady_clock::time_point::max();
                  },
                  milliseconds(30000)),
              milliseconds(30000));
    EXPECT_LE(before + limit, deadline);
    EXPECT_GE(after + limit, deadline);
    EXPECT_FALSE(watchdog.GetFlag());
}

TEST_F(RunWatchdogTest, ARunPastTheLimitSetsTheFlagUntilItEndsAndTheNextRunStartsClear)
{
    const milliseconds limit(20);
    RunWatchdog::SetLimit(limit);
    RunWatchdog watchdog;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        const steady_clock::time_point started = steady_clock::now();
        const RunWatchdog::Watch watch(watchdog);
        EXPECT_FALSE(watchdog.GetFlag());
        {
            const RunWatchdog::Watch nested(watchdog); // shares the outer run's deadline
            EXPECT_LT(TimeUntilExpired(watchdog, milliseconds(30000)), milliseconds(30000));
        }
        EXPECT_GE(steady_clock::now() - started, limit); // not before the limit
        EXPECT_TRUE(watchdog.GetFlag()); // the outer run still goes on
    }
    EXPECT_FALSE(watchdog.GetFlag());
}

// The limit shortened while the thread still sleeps towards a run's far deadline (the editor ran
// once with the long limit): the next run is interrupted after the short limit, not at that
// deadline.
TEST_F(RunWatchdogTest, AShortenedLimitHoldsForTheNextRunThoughAnEarlierDeadlineWasLater)
{
    RunWatchdog watchdog;
    RunWatchdog::SetLimit(milliseconds(60000));
    {
        // A run that lasts until the thread sleeps towards its deadline.
        const RunWatchdog::Watch first(watchdog);
        ASSERT_LT(TimeUntil([&] { return watchdog.GetSleepingUntil() != steady_clock::time_point::max(); },
                            milliseconds(30000)),
                  milliseconds(30000));
    }
    RunWatchdog::SetLimit(milliseconds(20));
    const RunWatchdog::Watch watch(watchdog);
    // Far below the first run's minute, far above the short limit on a loaded machine.
    EXPECT_LT(TimeUntilExpired(watchdog, milliseconds(30000)), milliseconds(30000));
}
} // namespace
