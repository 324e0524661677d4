// A console reporter for benchmark programs that also prints the ratio of two benchmarks' times,
// and the main program of a benchmark that checks its outputs before it times.
#pragma once

#include "support/BenchmarkMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace UlvoTest
{
// One goal's line, in the form scripts/benchmarks.sh collects: what was measured, the value, the
// target and "MET" or "MISSED". Returns whether the goal was met; a value that was not measured
// (not positive) is missed.
inline bool PrintGoal(const std::string& what, double value, double target)
{
    const bool met = value > 0 && value <= target;
    std::printf("GOAL %s = %.3f (target: at most %.2f): %s\n", what.c_str(), value, target, met ? "MET" : "MISSED");
    std::fflush(stdout);
    return met;
}

// Keeps each benchmark's time per iteration besides printing it.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // "<ours> / <theirs> = <ratio> (<meaning>)"; nothing when either did not run.
    void PrintRatio(const std::string& ours, const std::string& theirs, const std::string& meaning) const
    {
        const auto a = m_Times.find(ours), b = m_Times.find(theirs);
        if (a == m_Times.end() || b == m_Times.end() || b->second <= 0)
            return;
        std::printf("%s / %s = %.3f (%s)\n", ours.c_str(), theirs.c_str(), a->second / b->second, meaning.c_str());
    }

    // A benchmark's time per iteration, 0 when it did not run.
    double TimeOf(const std::string& name) const
    {
        const auto found = m_Times.find(name);
        return found == m_Times.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_Times;
};

// The body of a benchmark program's main: keeps freed memory with the allocator (so that no side
// pays for fresh pages), runs the benchmarks only when check() confirms that both sides produce the
// same, saying so otherwise, and hands the reporter to report() to print the ratios.
inline int RunCheckedBenchmarks(int argc, char** argv, const std::function<bool()>& check,
                                const std::function<void(const RatioReporter&)>& report)
{
    KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (!check())
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace UlvoTest
