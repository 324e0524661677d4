// Test table: comma-separated texts and the float lists they give, or the error they fail with
// and the values read before the failing field. Shared by the list parser's own test and by the
// filters that turn typed text into a list of floats.
#pragma once

#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace UlvoTest
{
enum class FloatListError
{
    None,
    InvalidArgument, // std::invalid_argument "invalid stof argument"
    OutOfRange, // std::out_of_range "stof argument out of range"
};

struct FloatListCase
{
    const char* text; // UTF-8; a filter of wide text gets it widened
    std::vector<float> values;
    FloatListError error;
};

inline std::ostream& operator<<(std::ostream& out, const FloatListCase& c)
{
    return out << "\"" << c.text << "\"";
}

inline const std::vector<FloatListCase>& FloatListCases()
{
    const float infinity = std::numeric_limits<float>::infinity();
    static const std::vector<FloatListCase> cases = {
        {"0.001,10", {0.001f, 10.0f}, FloatListError::None},
        {"0.001, 1", {0.001f, 1.0f}, FloatListError::None},
        {"1,2,3,", {1.0f, 2.0f, 3.0f}, FloatListError::None},
        {"1,,2", {1.0f}, FloatListError::InvalidArgument},
        {",", {}, FloatListError::InvalidArgument},
        {"", {}, FloatListError::None},
        {"2e3", {2000.0f}, FloatListError::None},
        {"5abc", {5.0f}, FloatListError::None},
        {" \t-7.5 ,+0.25", {-7.5f, 0.25f}, FloatListError::None},
        {"4,1e400", {4.0f}, FloatListError::OutOfRange},
        {"1e400", {}, FloatListError::OutOfRange},
        {"1e39,-1e39", {infinity, -infinity}, FloatListError::None},
        // U+0131 (dotless i) is no digit, whatever its low byte reads as.
        {"\xC4\xB1", {}, FloatListError::InvalidArgument},
        {"3,x", {3.0f}, FloatListError::InvalidArgument},
    };
    return cases;
}

inline const char* ExpectedMessage(FloatListError error)
{
    switch (error)
    {
    case FloatListError::InvalidArgument:
        return "invalid stof argument";
    case FloatListError::OutOfRange:
        return "stof argument out of range";
    case FloatListError::None:
        break;
    }
    return "";
}

// Runs the action and names what it threw: "" when nothing, else the exception's kind and text,
// as "invalid_argument: ...", "out_of_range: ..." or "other: ...".
template <typename Action>
std::string ThrownBy(Action&& action)
{
    try
    {
        action();
    }
    catch (const std::invalid_argument& error)
    {
        return std::string("invalid_argument: ") + error.what();
    }
    catch (const std::out_of_range& error)
    {
        return std::string("out_of_range: ") + error.what();
    }
    catch (const std::exception& error)
    {
        return std::string("other: ") + error.what();
    }
    return "";
}

// What ThrownBy gives for the case.
inline std::string ExpectedThrow(const FloatListCase& c)
{
    switch (c.error)
    {
    case FloatListError::InvalidArgument:
        return std::string("invalid_argument: ") + ExpectedMessage(c.error);
    case FloatListError::OutOfRange:
        return std::string("out_of_range: ") + ExpectedMessage(c.error);
    case FloatListError::None:
        break;
    }
    return "";
}
} // namespace UlvoTest
