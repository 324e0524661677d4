// Benchmarks that time two sides in pairs, so that on a busy machine a load that comes and goes
// falls on both sides alike: the pairing itself, a reporter of the paired ratios, and the defaults
// of such programs (short repetitions in random order, compared by their aggregates).
#pragma once

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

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

// Both sides in turn in every iteration, each timed on its own until finish returned (glFinish for
// GL work) and in alternating order: the counter "ratio" is the median of the pairs' ratios, ours
// over theirs; "ours" and "theirs" are each side's median time in seconds.
inline void TimePaired(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs,
                       void (*finish)())
{
    using Clock = std::chrono::steady_clock;
    auto time = [finish](const std::function<void()>& work) {
        const Clock::time_point start = Clock::now();
        work();
        finish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios, oursTimes, theirsTimes;
    for (auto _ : state)
    {
        const bool oursFirst = ratios.size() % 2 == 0;
        const double first = time(oursFirst ? ours : theirs);
        const double second = time(oursFirst ? theirs : ours);
        oursTimes.push_back(oursFirst ? first : second);
        theirsTimes.push_back(oursFirst ? second : first);
        ratios.push_back(oursTimes.back() / theirsTimes.back());
    }
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["ours"] = median(oursTimes);
    state.counters["theirs"] = median(theirsTimes);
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
        const double ratio = CounterOf(name, "ratio");
        if (ratio > 0)
            std::printf("%s: ours / hand-written, median of paired runs = %.3f (target: at most %.2f)\n", name.c_str(),
                        ratio, target);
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
} // namespace UlvoTest
