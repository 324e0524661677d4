// Benchmarks that time two sides in pairs, so that on a busy machine a load that comes and goes
// falls on both sides alike: the pairing itself, a reporter of the paired ratios, and the defaults
// of such programs (short repetitions in random order, compared by their aggregates).
#pragma once

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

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
// over theirs.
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
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const bool oursFirst = ratios.size() % 2 == 0;
        const double first = time(oursFirst ? ours : theirs);
        const double second = time(oursFirst ? theirs : ours);
        ratios.push_back(oursFirst ? first / second : second / first);
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

// Keeps the paired benchmarks' ratios besides the times.
class PairedRatioReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end())
                m_Ratios[run.benchmark_name()] = ratio->second.value;
        }
        RatioReporter::ReportRuns(runs);
    }
    void PrintPairedRatio(const std::string& name, double target) const
    {
        const auto found = m_Ratios.find(name);
        if (found != m_Ratios.end())
            std::printf("%s: ours / hand-written, median of paired runs = %.3f (target: at most %.2f)\n", name.c_str(),
                        found->second, target);
    }

private:
    std::map<std::string, double> m_Ratios;
};

// The start of a paired program: freed memory stays with the allocator, so that no side pays for
// fresh pages; benchmark::Initialize with the program defaults first, so that flags given on the
// command line win: 15 repetitions of at least 0.1 s in random order, aggregates only.
inline void InitializeRepeated(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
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
