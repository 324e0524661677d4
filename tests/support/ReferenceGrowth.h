// Plainly linear work timed at the growth benchmarks' sizes, so that their growth can be read
// against what this machine's caches make of linear work: at 10,000 items a graph's data still
// sits in the caches, at 100,000 it comes from memory, and any work that touches every item pays
// for that. The reference holds n items of a small filter's size in a std::set of shared pointers
// (a node per item, as the graph's own sets have) and touches each item: it puts them in in
// order, takes them out newest first and takes them out in random order. A last one only touches
// every item once in random order, with no container at all: the least that any operation on
// items taken in random order costs here. Printed beside the goals, with no goal of its own.
#pragma once

#include "support/PairedTiming.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace UlvoTest
{
namespace ReferenceGrowthDetail
{
struct Item
{
    unsigned char m_Bytes[256] = {};
};

using ItemSet = std::set<std::shared_ptr<Item>>;

struct Items
{
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i)
            items.push_back(std::make_shared<Item>());
    }
    std::vector<std::shared_ptr<Item>> items;
    ItemSet set;
};

inline void Touch(Item& item)
{
    ++item.m_Bytes[0];
    benchmark::DoNotOptimize(item.m_Bytes[128]);
}

inline std::function<void()> PrepareInsert(int n)
{
    auto fixture = std::make_shared<Items>(n);
    return [fixture] {
        for (const std::shared_ptr<Item>& item : fixture->items)
        {
            Touch(*item);
            fixture->set.insert(item);
        }
    };
}

inline std::function<void()> PrepareErase(int n, bool random)
{
    auto fixture = std::make_shared<Items>(n);
    fixture->set.insert(fixture->items.begin(), fixture->items.end());
    if (random)
        std::shuffle(fixture->items.begin(), fixture->items.end(), std::mt19937(7));
    else
        std::reverse(fixture->items.begin(), fixture->items.end());
    return [fixture] {
        for (const std::shared_ptr<Item>& item : fixture->items)
        {
            Touch(*item);
            fixture->set.erase(item);
        }
    };
}
// Only the items, each touched once in random order.
inline std::function<void()> PrepareTouch(int n)
{
    auto fixture = std::make_shared<Items>(n);
    std::shuffle(fixture->items.begin(), fixture->items.end(), std::mt19937(7));
    return [fixture] {
        for (const std::shared_ptr<Item>& item : fixture->items)
            Touch(*item);
    };
}
} // namespace ReferenceGrowthDetail

// Registers a growth benchmark (TimeGrowth, five iterations) for each entry of a table of names and
// preparations at the given sizes, and returns their run names, for PairedRatioReporter::PrintGrowth.
template <typename Table>
std::vector<std::string> RegisterGrowth(const Table& operations, const std::vector<int>& sizes)
{
    std::vector<std::string> runs;
    for (const auto& operation : operations)
    {
        const std::function<std::function<void()>(int)> prepare = operation.second;
        benchmark::RegisterBenchmark(operation.first, [sizes, prepare](benchmark::State& state) {
            TimeGrowth(state, sizes, prepare);
        })->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        runs.push_back(std::string(operation.first) + "/iterations:5");
    }
    return runs;
}

// Registers the reference's four growth benchmarks at the given sizes and returns their run names.
inline std::vector<std::string> RegisterReferenceGrowth(const std::vector<int>& sizes)
{
    using namespace ReferenceGrowthDetail;
    const std::pair<const char*, std::function<std::function<void()>(int)>> cases[] = {
        {"ReferenceSetInsertInOrder", PrepareInsert},
        {"ReferenceSetEraseNewestFirst", [](int n) { return PrepareErase(n, false); }},
        {"ReferenceSetEraseRandomOrder", [](int n) { return PrepareErase(n, true); }},
        {"ReferenceTouchRandomOrder", PrepareTouch},
    };
    return RegisterGrowth(cases, sizes);
}

// Times the table's operations and the references at the given sizes into the reporter, then
// prints the growth of each from one size to the next, for the record (no goal: time growth on a
// shared machine moves with the load; linearity is judged by instruction counts).
template <typename Table>
void RunGrowthRecord(const Table& operations, const std::vector<int>& sizes, PairedRatioReporter& reporter)
{
    const std::vector<std::string> runs = RegisterGrowth(operations, sizes);
    const std::vector<std::string> references = RegisterReferenceGrowth(sizes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& run : runs)
        for (size_t i = 1; i < sizes.size(); ++i)
            reporter.PrintGrowth(run, sizes[i - 1], sizes[i], 0);
    for (const std::string& run : references)
        for (size_t i = 1; i < sizes.size(); ++i)
            reporter.PrintReferenceGrowth(run, sizes[i - 1], sizes[i]);
}
} // namespace UlvoTest
