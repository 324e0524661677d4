// The single-run mode of the growth benchmarks, for instruction counts:
// "--single=<operation>[,<operation>...]:<size>" prepares each operation at that size and runs it
// once, in the order given. Under callgrind started with --instr-atstart=no --collect-atstart=no,
// only the runs are instrumented and counted, neither their set-up nor the clean-up after them,
// and each run's count is dumped on its own, named by its operation (scripts/linearity.sh).
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ULVO_SINGLE_RUN_COUNTED 1
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace UlvoTest
{
struct SingleRun
{
    std::vector<std::string> operations;
    int size = 0;
};

// The operations and size of a "--single=..." argument; false when there is none.
inline bool FindSingleRun(int argc, char** argv, SingleRun& single)
{
    static const char kFlag[] = "--single=";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) != 0)
            continue;
        const std::string value = argv[i] + sizeof(kFlag) - 1;
        const size_t colon = value.rfind(':');
        std::stringstream names(value.substr(0, colon));
        for (std::string name; std::getline(names, name, ',');)
            single.operations.push_back(name);
        single.size = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
        return true;
    }
    return false;
}

// Runs each operation of the single run once, its preparation taken from the table of names and
// preparations (prepare(size) makes what the run needs and returns the run); 2, with a message,
// for an operation the table lacks or a size below 1, before anything runs.
template <typename Table>
int RunSingle(const SingleRun& single, const Table& operations)
{
    std::vector<std::function<std::function<void()>(int)>> prepares;
    for (const std::string& name : single.operations)
    {
        const auto found = std::find_if(std::begin(operations), std::end(operations),
                                        [&name](const auto& operation) { return name == operation.first; });
        if (found == std::end(operations) || single.size < 1)
        {
            std::fprintf(stderr, "No operation \"%s\" at %d items.\n", name.c_str(), single.size);
            return 2;
        }
        prepares.push_back(found->second);
    }
    for (size_t i = 0; i < prepares.size(); ++i)
    {
        std::function<void()> run = prepares[i](single.size);
#ifdef ULVO_SINGLE_RUN_COUNTED
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
#endif
        run();
#ifdef ULVO_SINGLE_RUN_COUNTED
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT(single.operations[i].c_str());
#endif
        std::printf("Ran %s once at %d items\n", single.operations[i].c_str(), single.size);
    }
    return 0;
}
} // namespace UlvoTest
