// The log filters: what each value type sends to the debug channel, piece by piece.
#include "support/CapturedDebugOutput.h"
#include "support/EssentialFiltersTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using EssentialFiltersTest::EssentialFiltersGraphTest;
using Ulvo::DiveDedav::Filter;

// Feeds log filters from sources in a graph, runs it and compares the exact pieces that reach the
// debug channel. Feed builds one filter and source pair; the parameterized cases wrap it in a
// function object, so that a table row can carry its own value type. Capturing starts after the
// graph is built and before the run, so the pieces belong to the run.
class LogFiltersTest : public EssentialFiltersGraphTest
{
protected:
    // A log filter of the name fed by a source of the kind holding the value.
    // With nothing set, the source hands on no data at all (a producer that delivered nothing).
    template <typename T>
    void Feed(const std::string& name, const std::string& kind, const T& value, bool nothing = false)
    {
        auto log = Add(name);
        auto source = SourceInto<T>(*log, "In", kind);
        source->m_Value = value;
        if (nothing)
            source->m_pHandOn = nullptr;
    }
};

// The value type is hidden behind feed, which lets rows for float, text and integer inputs share
// one table.
struct LogCase
{
    const char* title;
    std::function<void(LogFiltersTest&)> feed;
    std::vector<std::wstring> pieces;
};

// Feed is protected in the base, so this public forwarder is what the free function Fed can call
// from outside.
class LogFilterCases : public LogFiltersTest, public ::testing::WithParamInterface<LogCase>
{
public:
    template <typename T>
    void FeedValue(const std::string& name, const std::string& kind, const T& value)
    {
        Feed(name, kind, value);
    }
};

TEST_P(LogFilterCases, WritesTheValueThenALineBreak)
{
    const LogCase& logCase = GetParam();
    logCase.feed(*this);
    UlvoTest::CapturedDebugOutput captured;
    Run();
    EXPECT_EQ(logCase.pieces, captured.m_vPieces);
}

// The cast down holds because the function is called from a LogFilterCases test passing itself.
// Calling it with a plain LogFiltersTest would be undefined behaviour.
template <typename T>
std::function<void(LogFiltersTest&)> Fed(const char* name, const char* kind, T value)
{
    return [=](LogFiltersTest& test) { static_cast<LogFilterCases&>(test).FeedValue<T>(name, kind, value); };
}

// Numbers follow the stream defaults of six significant digits, so 1234567 becomes 1.23457e+06. An
// empty text leaves no piece of its own, just the line break. The two UTF-8 bytes C3 A9 arrive as
// the single wide character U+00E9.
INSTANTIATE_TEST_SUITE_P(
    Values, LogFilterCases,
    ::testing::Values(
        LogCase{"FloatTenth", Fed("Float.Log", "Float", 0.1f), {L"0.1", L"\n"}},
        LogCase{"FloatLarge", Fed("Float.Log", "Float", 1234567.0f), {L"1.23457e+06", L"\n"}},
        LogCase{"Double", Fed("Double.Log", "Double", 19.83111), {L"19.8311", L"\n"}},
        LogCase{"UnsignedMax", Fed("UInt.Log", "UInt", 4294967295u), {L"4294967295", L"\n"}},
        LogCase{"NegativeInt", Fed("Int.Log", "Int", -5), {L"-5", L"\n"}},
        LogCase{"EmptyText", Fed("std::string.Log", "String", std::string()), {L"\n"}},
        LogCase{"EmptyTextOtherName", Fed("String.Log", "String", std::string()), {L"\n"}},
        LogCase{"EmptyWideText", Fed("std::wstring.Log", "WString", std::wstring()), {L"\n"}},
        LogCase{"Utf8Text", Fed("String.Log", "String", std::string("\xC3\xA9")), {L"\u00E9", L"\n"}},
        LogCase{"WideText", Fed("std::wstring.Log", "WString", std::wstring(L"\u0131")), {L"\u0131", L"\n"}}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.title); });

TEST_F(LogFiltersTest, LogsEveryRunWhateverTheValidFlag)
{
    auto log = Add("Int.Log");
    auto source = SourceInto<int>(*log, "In", "Int");
    source->m_Value = 7;
    // Unlike a source without data, this one still hands on its 7; it is merely not flagged as
    // new. Two runs therefore give four pieces.
    source->m_bValid = false;
    UlvoTest::CapturedDebugOutput captured;
    Run();
    Run();
    EXPECT_EQ((std::vector<std::wstring>{L"7", L"\n", L"7", L"\n"}), captured.m_vPieces);
}

// All the filters sit in one graph, so a single run covers them, and a piece from any of them
// fails the test.
TEST_F(LogFiltersTest, AProducerThatDeliveredNothingLogsNothing)
{
    Feed("Float.Log", "Float", 1.0f, true);
    Feed("Double.Log", "Double", 1.0, true);
    Feed("Int.Log", "Int", 1, true);
    Feed("UInt.Log", "UInt", 1u, true);
    Feed("std::string.Log", "String", std::string("a"), true);
    Feed("std::wstring.Log", "WString", std::wstring(L"a"), true);
    UlvoTest::CapturedDebugOutput captured;
    EXPECT_NO_THROW(Run());
    EXPECT_TRUE(captured.m_vPieces.empty()) << captured.Text();
}
} // namespace
