// A console reporter for benchmark programs that also prints the ratio of two benchmarks' times
// and what it means.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace UlvoTest
{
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

private:
    std::map<std::string, double> m_Times;
};
} // namespace UlvoTest
