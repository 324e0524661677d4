// Benchmarks that time two sides in pairs, so that on a busy machine a load that comes and goes
// falls on both sides alike: the pairing itself, a reporter of the paired ratios, and the defaults
// of such programs (short repetitions in random order, compared by their aggregates).
#pragma once

#include "support/Median.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace UlvoTest
{
// One side alone: every iteration does the work and waits until finish returned (glFinish for GL
// work).
inline void TimeAlone(benchmark::State& state, const std::function<void()>& work, void (*finish)())
{
    for (auto _ : state)
    {
        work();
        finish();
    }
}

// The calling thread's processor time in seconds.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// For work that needs no waiting (CPU work).
inline void NoFinish() {}

// Both sides in every iteration, each timed on its own until finish returned (glFinish for GL
// work), in both orders: ours then theirs, and theirs then ours. What one side leaves behind (the
// caches, the allocator's free lists) then falls on the other as often as the other way round,
// however few the iterations. The counter "ratio" is the median of the pairs' ratios, ours over
// theirs; "ours" and "theirs" are each side's median time in seconds. Work that needs no finish is
// the calling thread's alone and is timed in its processor time, which a busy machine's other
// processes do not stretch; GL work, which the driver's threads do, in wall-clock time.
inline void TimePaired(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs,
                       void (*finish)())
{
    using Clock = std::chrono::steady_clock;
    auto time = [finish](const std::function<void()>& work) {
        if (finish == NoFinish)
        {
            const double start = ThreadSeconds();
            work();
            return ThreadSeconds() - start;
        }
        const Clock::time_point start = Clock::now();
        work();
        finish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios, oursTimes, theirsTimes;
    for (auto _ : state)
        for (const bool oursFirst : {true, false})
        {
            const double first = time(oursFirst ? ours : theirs);
            const double second = time(oursFirst ? theirs : ours);
            oursTimes.push_back(oursFirst ? first : second);
            theirsTimes.push_back(oursFirst ? second : first);
            ratios.push_back(oursTimes.back() / theirsTimes.back());
        }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours"] = Median(oursTimes);
    state.counters["theirs"] = Median(theirsTimes);
}

// Work of this thread alone whose cost should grow linearly, timed at every size in each
// iteration (the sizes in rotating order, so that a load that comes and goes falls on all of them
// alike). Timed in the thread's processor time: on a busy machine a run longer than a time slice
// waits for the processor again and again where a short one does not, which wall-clock time would
// count as growth. prepare(size) makes, untimed, what one run needs and returns the run; only the
// run is timed, and what it leaves is destroyed untimed. The counters: "t<size>", each size's
// median seconds, and "growth<a>to<b>", the median of the iterations' ratios of size b's time to
// size a's, for each size and the next one.
inline void TimeGrowth(benchmark::State& state, const std::vector<int>& sizes,
                       const std::function<std::function<void()>(int)>& prepare)
{
    std::vector<std::vector<double>> times(sizes.size());
    size_t rotation = 0;
    for (auto _ : state)
    {
        for (size_t k = 0; k < sizes.size(); ++k)
        {
            const size_t i = (k + rotation) % sizes.size();
            std::function<void()> run = prepare(sizes[i]);
            const double start = ThreadSeconds();
            run();
            times[i].push_back(ThreadSeconds() - start);
        }
        ++rotation;
    }
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        state.counters["t" + std::to_string(sizes[i])] = Median(times[i]);
        if (i == 0)
            continue;
        std::vector<double> growths;
        for (size_t j = 0; j < times[i].size(); ++j)
            growths.push_back(times[i][j] / times[i - 1][j]);
        state.counters["growth" + std::to_string(sizes[i - 1]) + "to" + std::to_string(sizes[i])] = Median(growths);
    }
}

// Keeps the paired benchmarks' ratios besides the times.
class PairedRatioReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            for (const auto& counter : run.counters)
                m_Counters[run.benchmark_name()][counter.first] = counter.second.value;
        RatioReporter::ReportRuns(runs);
    }
    void PrintPairedRatio(const std::string& name, double target) const
    {
        PrintGoal(name + ": ours / hand-written, median of paired runs", CounterOf(name, "ratio"), target);
    }

    // The growth of a TimeGrowth benchmark from one size to the next one, with both sizes' times;
    // against the target as a goal when one is given (a target of 0 prints the growth only).
    void PrintGrowth(const std::string& name, int from, int to, double target) const
    {
        const double growth = CounterOf(name, "growth" + std::to_string(from) + "to" + std::to_string(to));
        if (growth <= 0)
            return; // not run (filtered out)
        std::printf("%s: %d items %.3f ms, %d items %.3f ms, growth %.2f\n", name.c_str(), from,
                    1e3 * CounterOf(name, "t" + std::to_string(from)), to,
                    1e3 * CounterOf(name, "t" + std::to_string(to)), growth);
        if (target > 0)
            PrintGoal(name + ": growth from " + std::to_string(from) + " to " + std::to_string(to) + " items",
                      growth, target);
    }

    // The growth of a reference benchmark (support/ReferenceGrowth.h) from one size to the next,
    // on a line of its own that the benchmark summary lists beside the goals.
    void PrintReferenceGrowth(const std::string& name, int from, int to) const
    {
        const double growth = CounterOf(name, "growth" + std::to_string(from) + "to" + std::to_string(to));
        if (growth > 0)
            std::printf("REFERENCE %s: growth from %d to %d items = %.3f (plainly linear work on this machine)\n",
                        name.c_str(), from, to, growth);
    }

    // A counter of a benchmark ("ratio", "ours", "theirs" of a paired one), 0 when it was not reported.
    double CounterOf(const std::string& name, const std::string& counter) const
    {
        const auto run = m_Counters.find(name);
        if (run == m_Counters.end())
            return 0.0;
        const auto found = run->second.find(counter);
        return found == run->second.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, std::map<std::string, double>> m_Counters;
};

// The start of a paired program: freed memory stays with the allocator, so that no side pays for
// fresh pages; benchmark::Initialize with the program defaults first, so that flags given on the
// command line win: 15 repetitions of at least 0.1 s in random order, aggregates only.
inline void InitializeRepeated(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=15";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char minimumTime[] = "--benchmark_min_time=0.1";
    arguments.insert(arguments.begin() + 1, {repetitions, interleaving, aggregates, minimumTime});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

// One paired benchmark of our work against theirs, in microseconds; after the run its ratio is
// the counter "ratio" of "<name>_median" (PairedRatioReporter::PrintPairedRatio).
inline void RegisterPaired(const std::string& name, const std::function<void()>& ours,
                           const std::function<void()>& theirs, void (*finish)())
{
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        TimePaired(state, ours, theirs, finish);
    })->Unit(benchmark::kMicrosecond);
}

// One ratio of a program: our work against theirs, and the target of the ratio (0: printed
// without one).
struct PairedCase
{
    std::string m_Name;
    std::function<void()> m_Ours;
    std::function<void()> m_Theirs;
    double m_dTarget;
};

// The body of a benchmark program's main that sets our work against other work: the program
// defaults, nothing timed unless check() confirms that both sides produce the same, then each
// case timed in alternating pairs (finish waits for the work: glFinish for GL work) and its median
// ratio printed against its target.
inline int RunCheckedPairedBenchmarks(int argc, char** argv, const std::function<bool()>& check,
                                      const std::vector<PairedCase>& cases, void (*finish)() = NoFinish)
{
    InitializeRepeated(argc, argv);
    if (!check())
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }
    for (const PairedCase& c : cases)
        RegisterPaired(c.m_Name, c.m_Ours, c.m_Theirs, finish);
    PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const PairedCase& c : cases)
        if (c.m_dTarget > 0)
            reporter.PrintPairedRatio(c.m_Name + "_median", c.m_dTarget);
        else
            std::printf("%s: ours / theirs, median of paired runs = %.3f\n", c.m_Name.c_str(),
                        reporter.CounterOf(c.m_Name + "_median", "ratio"));
    benchmark::Shutdown();
    return 0;
}

// The run of a program that sets our work against a hand-written one: each side timed alone under
// its name, then both in pairs under the paired name, in microseconds; the medians' ratio of the
// sides alone and the paired ratio against the target are printed at the end. finish waits for the
// work (glFinish for GL work).
inline void RunPairedBenchmarks(const std::string& ours, const std::function<void()>& oursWork,
                                const std::string& theirs, const std::function<void()>& theirsWork,
                                const std::string& paired, double target, void (*finish)())
{
    benchmark::RegisterBenchmark(ours.c_str(), [=](benchmark::State& state) { TimeAlone(state, oursWork, finish); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(theirs.c_str(),
                                 [=](benchmark::State& state) { TimeAlone(state, theirsWork, finish); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(paired.c_str(), [=](benchmark::State& state) {
        TimePaired(state, oursWork, theirsWork, finish);
    })->Unit(benchmark::kMicrosecond);

    PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio(ours + "_median", theirs + "_median",
                        "medians of the sides timed alone; the target applies to the paired ratio below");
    reporter.PrintPairedRatio(paired + "_median", target);
}
} // namespace UlvoTest
