// Test helper: runs an action on a thread of its own and waits for it with a deadline, so that a
// read that blocks or never ends fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace UlvoTest
{
// The action's result, or nothing when it has not finished by the deadline; an exception it throws
// is thrown here. An unfinished action's thread is left running (detached) until the program ends.
template <typename F>
auto FinishesWithin(std::chrono::seconds deadline, F action) -> std::optional<decltype(action())>
{
    using Result = decltype(action());
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread([promise, action]() mutable {
        try
        {
            promise->set_value(action());
        }
        catch (...)
        {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    if (result.wait_for(deadline) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}
} // namespace UlvoTest
