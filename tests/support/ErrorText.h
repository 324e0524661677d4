// Test helper: the text of the exception that an action throws.
#pragma once

#include <functional>
#include <string>

namespace UlvoTest
{
// The what() of the exception of type E that the action throws; a fixed text when it throws none.
template <typename E>
std::string ErrorText(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const E& error)
    {
        return error.what();
    }
    return "no exception of the expected type";
}
} // namespace UlvoTest
