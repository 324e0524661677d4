// Test helper: one test of a test program run in a process of its own, for what a process can
// set only once (the driver's extension list, a staged tree read from the program's directory).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace UlvoTest
{
struct ChildTestResult
{
    bool passed = false; // exited with 0 after running and passing exactly the one test
    std::string output;  // standard output and error, for the failure message
};

// Runs the test (usually a DISABLED_ one, which only this call runs) of the program, by default
// the running one, with the shell's environment assignments ("NAME=value ...") in front, and
// waits for it to end. The child inherits the display and the rest of the environment.
inline ChildTestResult RunDisabledTestInChild(const std::string& test, const std::string& environment = std::string(),
                                              const std::filesystem::path& program =
                                                  std::filesystem::read_symlink("/proc/self/exe"))
{
    const std::string command = environment + " '" + program.string() +
                                "' --gtest_also_run_disabled_tests --gtest_filter=" + test + " 2>&1";
    ChildTestResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        result.output = "could not start " + command;
        return result;
    }
    char buffer[4096];
    for (size_t read = 0; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        result.output.append(buffer, read);
    const int status = ::pclose(pipe);
    result.passed = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    result.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    return result;
}
} // namespace UlvoTest
