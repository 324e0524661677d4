// The run watchdog: its flag is set once an armed run passes the limit, cleared when the run ends.
#include "GFXGraph/src/RunWatchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using UlvoEditor::DiveDedavEditor::RunWatchdog;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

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

TEST_F(RunWatchdogTest, ARunPastTheLimitSetsTheFlagUntilItEndsAndTheNextRunStartsClear)
{
    RunWatchdog::SetLimit(milliseconds(20));
    RunWatchdog watchdog;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        const RunWatchdog::Watch watch(watchdog);
        EXPECT_FALSE(watchdog.GetFlag());
        {
            const RunWatchdog::Watch nested(watchdog); // shares the outer run's deadline
            EXPECT_LT(TimeUntilExpired(watchdog, milliseconds(30000)), milliseconds(30000));
        }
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
        ASSERT_LT(TimeUntil([&] { return watchdog.SleepsTowardsADeadline(); }, milliseconds(30000)),
                  milliseconds(30000));
    }
    RunWatchdog::SetLimit(milliseconds(20));
    const RunWatchdog::Watch watch(watchdog);
    // Far below the first run's minute, far above the short limit on a loaded machine.
    EXPECT_LT(TimeUntilExpired(watchdog, milliseconds(30000)), milliseconds(30000));
}
} // namespace
