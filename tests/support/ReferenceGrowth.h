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

// Registers the reference's four growth benchmarks at the given sizes (five iterations each, as
// the programs' own) and returns their run names, for PairedRatioReporter::PrintGrowth.
inline std::vector<std::string> RegisterReferenceGrowth(const std::vector<int>& sizes)
{
    using namespace ReferenceGrowthDetail;
    const std::pair<const char*, std::function<std::function<void()>(int)>> cases[] = {
        {"ReferenceSetInsertInOrder", PrepareInsert},
        {"ReferenceSetEraseNewestFirst", [](int n) { return PrepareErase(n, false); }},
        {"ReferenceSetEraseRandomOrder", [](int n) { return PrepareErase(n, true); }},
        {"ReferenceTouchRandomOrder", PrepareTouch},
    };
    std::vector<std::string> runs;
    for (const auto& entry : cases)
    {
        const auto prepare = entry.second;
        benchmark::RegisterBenchmark(entry.first, [sizes, prepare](benchmark::State& state) {
            TimeGrowth(state, sizes, prepare);
        })->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        runs.push_back(std::string(entry.first) + "/iterations:5");
    }
    return runs;
}
} // namespace UlvoTest
