// The continuous run's frames, on a clock of the test's own: which idle events run the graph.
#include "GFXGraph/src/RunPace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using UlvoEditor::DiveDedavEditor::RunPace;
using Clock = RunPace::Clock;

// A frame of 16 ms, so that the times below are whole.
constexpr std::chrono::milliseconds kPaceFrame(16);
const Clock::time_point kPaceStart = Clock::time_point() + std::chrono::hours(1);

Clock::time_point AtMilliseconds(double milliseconds)
{
    return kPaceStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(milliseconds));
}

struct IdleSequence
{
    const char* name;
    std::vector<double> idleEvents; // milliseconds from the start
    std::string runs; // per idle event: 'r' runs, '.' does not
};

TEST(RunPace, AnIdleEventRunsTheGraphWhenItsFrameHasHadNoRun)
{
    const IdleSequence sequences[] = {
        {"the first idle event runs", {0}, "r"},
        {"then not before the next frame", {0, 1, 15.9, 16, 16.5, 31}, "r..r.."},
        {"a late idle event keeps the frames' phase", {0, 24, 31, 32}, "rr.r"},
        {"one run however many frames an idle event comes late", {0, 70, 71, 79.9, 80}, "rr..r"},
        {"two runs close together in two frames", {0, 15.9, 16.1}, "r.r"},
    };
    for (const IdleSequence& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        RunPace pace(kPaceFrame);
        std::string runs;
        for (const double idle : sequence.idleEvents)
        {
            const Clock::time_point now = AtMilliseconds(idle);
            const bool due = pace.IsDue(now);
            if (due)
                pace.Ran(now);
            runs += due ? 'r' : '.';
        }
        EXPECT_EQ(sequence.runs, runs);
    }
}

// Idle events as often as input comes, or seldom and late: never more runs than frames begun, and
// a run in every frame that has an idle event.
TEST(RunPace, ASecondOfIdleEventsRunsAtMostOncePerFrame)
{
    const double everyMilliseconds[] = {0.25, 1.0, 3.0, 7.0, 15.0, 17.0, 33.0};
    for (const double every : everyMilliseconds)
    {
        SCOPED_TRACE(every);
        RunPace pace(kPaceFrame);
        std::vector<bool> frameRan(1000 / 16 + 1, false);
        int runs = 0;
        for (double idle = 0.0; idle < 1000.0; idle += every)
        {
            const Clock::time_point now = AtMilliseconds(idle);
            if (!pace.IsDue(now))
                continue;
            pace.Ran(now);
            ++runs;
            const size_t frame = size_t(idle / 16.0);
            EXPECT_FALSE(frameRan[frame]) << "a second run in the frame at " << idle;
            frameRan[frame] = true;
        }
        const int framesWithAnIdleEvent = int(std::ceil(1000.0 / std::max(every, 16.0)));
        EXPECT_LE(runs, 1000 / 16 + 1);
        EXPECT_GE(runs, std::min(framesWithAnIdleEvent, 1000 / 16));
    }
}

TEST(RunPace, TheWaitEndsWhenTheNextFrameBegins)
{
    RunPace pace(kPaceFrame);
    EXPECT_EQ(Clock::duration::zero(), pace.UntilDue(AtMilliseconds(0)));
    pace.Ran(AtMilliseconds(3));
    EXPECT_EQ(std::chrono::milliseconds(16), pace.UntilDue(AtMilliseconds(3)));
    EXPECT_EQ(std::chrono::milliseconds(6), pace.UntilDue(AtMilliseconds(13)));
    EXPECT_EQ(Clock::duration::zero(), pace.UntilDue(AtMilliseconds(19)));
    EXPECT_EQ(Clock::duration::zero(), pace.UntilDue(AtMilliseconds(500)));
}

TEST(RunPace, AFrameLastsOneRefreshOfTheDisplayOrOneSixtiethOfASecond)
{
    struct Rate
    {
        double hertz;
        double seconds;
    };
    const Rate rates[] = {
        {60.0, 1.0 / 60.0},
        {144.0, 1.0 / 144.0},
        {59.94, 1.0 / 59.94},
        {0.0, 1.0 / 60.0},
        {-75.0, 1.0 / 60.0},
        {0.2, 1.0 / 60.0},
        // The bounds of a rate, on both sides: 1 Hz and 1000 Hz are rates, just beyond them none.
        {1.0, 1.0},
        {0.999, 1.0 / 60.0},
        {1000.0, 1.0 / 1000.0},
        {1000.001, 1.0 / 60.0},
        // A display that reports millihertz (59.94 Hz as 59940) gives no rate either.
        {59940.0, 1.0 / 60.0},
        {1e9, 1.0 / 60.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0 / 60.0},
        {std::numeric_limits<double>::infinity(), 1.0 / 60.0},
    };
    for (const Rate& rate : rates)
        EXPECT_NEAR(rate.seconds, std::chrono::duration<double>(RunPace::FrameOfRate(rate.hertz)).count(), 1e-9)
            << rate.hertz;
}
} // namespace
