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

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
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
// The instructions of each of the program's single runs (RunSingle) at the size, counted by running
// the program itself once under callgrind; empty when valgrind is not installed or the run failed.
// The dumps go to a folder of their own below the system's temporary folder, removed afterwards.
inline std::map<std::string, unsigned long long> CountedInstructions(const std::vector<std::string>& operations,
                                                                     int size)
{
    std::map<std::string, unsigned long long> counts;
    if (std::system("command -v valgrind > /dev/null 2>&1") != 0)
        return counts;
    char folder[] = "/tmp/ulvo-callgrind-XXXXXX";
    if (!::mkdtemp(folder))
        return counts;
    std::string list;
    for (const std::string& operation : operations)
        list += (list.empty() ? "" : ",") + operation;
    char program[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    const std::string out = std::string(folder) + "/run";
    const std::string run = "valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file=" +
                            out + " '" + std::string(program, length > 0 ? size_t(length) : 0) + "' --single=" + list +
                            ":" + std::to_string(size) + " > /dev/null 2>&1";
    if (std::system(run.c_str()) == 0)
        for (int part = 1; part <= int(operations.size()) + 1; ++part)
        {
            std::ifstream dump(out + "." + std::to_string(part));
            std::string operation;
            unsigned long long total = 0;
            for (std::string line; std::getline(dump, line);)
            {
                static const std::string kTrigger = "desc: Trigger: Client Request: ";
                if (line.rfind(kTrigger, 0) == 0)
                    operation = line.substr(kTrigger.size());
                else if (line.rfind("totals:", 0) == 0)
                    total = std::strtoull(line.c_str() + 7, nullptr, 10);
            }
            if (!operation.empty())
                counts[operation] = total;
        }
    std::system(("rm -rf " + std::string(folder)).c_str());
    return counts;
}
} // namespace UlvoTest
