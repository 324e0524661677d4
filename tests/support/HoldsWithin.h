// Test helper without the toolkit: waits until a condition holds or a deadline passes, looking
// again every few milliseconds, so that a test waits on what it expects rather than for a fixed
// time.
#pragma once

#include <chrono>
#include <thread>

namespace UlvoTest
{
// Whether the condition holds by the deadline.
template <typename Condition>
bool HoldsWithin(std::chrono::milliseconds deadline, Condition&& condition)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace UlvoTest
