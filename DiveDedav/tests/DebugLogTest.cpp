// The debug log sends every piece at once and nothing when empty or disabled.
#include "DiveDedav/DebugLog.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Swaps the platform's debug output sink for one that appends each text it receives to a vector,
// then writes through a DebugLog and compares that vector. The tests therefore check how the
// output is split into pieces as well as its text. SetUp keeps the sink that was installed before
// and TearDown puts it back, because the lambda captures the fixture and must not be called once
// the fixture is gone.
class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = Ulvo::Platform::SetDebugOutputSink([this](const std::wstring& text) { m_Sent.push_back(text); });
    }
    void TearDown() override { Ulvo::Platform::SetDebugOutputSink(m_Previous); }

    Ulvo::DebugLog m_Log;
    std::vector<std::wstring> m_Sent;
    Ulvo::Platform::DebugOutputSink m_Previous;
};
} // namespace

TEST_F(DebugLogTest, PrefixPathAndLineBreakAreThreeWrites)
{
    m_Log << "pathArchitecture = " << std::wstring(L"/opt/\u6587/bin/Win32/") << "\n";
    EXPECT_EQ((std::vector<std::wstring>{L"pathArchitecture = ", L"/opt/\u6587/bin/Win32/", L"\n"}), m_Sent);
}

TEST_F(DebugLogTest, EveryKindOfPieceIsSentOnItsOwn)
{
    // The bytes C3 A9 arrive as the single character U+00E9, so narrow text is decoded as UTF-8
    // and not widened byte by byte.
    m_Log << std::string("caf\xC3\xA9") << 42 << L"wide" << -7;
    EXPECT_EQ((std::vector<std::wstring>{L"caf\u00e9", L"42", L"wide", L"-7"}), m_Sent);
}

TEST_F(DebugLogTest, EmptyTextSendsNothing)
{
    // The cast gives the null pointer a type, so that the wide text overload is chosen.
    m_Log << "" << std::string() << std::wstring() << static_cast<const wchar_t*>(nullptr);
    m_Log.WriteText(static_cast<const char*>(nullptr));
    EXPECT_TRUE(m_Sent.empty());
}

TEST_F(DebugLogTest, DisabledSendsNothingAndKeepsNothingForLater)
{
    m_Log.SetEnabled(false);
    m_Log << "pathArchitecture = " << std::wstring(L"/opt/") << 3 << "\n";
    EXPECT_TRUE(m_Sent.empty());
    m_Log.SetEnabled(true);
    // Just this line break arrives, which shows that the pieces written while disabled were
    // dropped and not queued.
    m_Log << "\n";
    EXPECT_EQ((std::vector<std::wstring>{L"\n"}), m_Sent);
}

TEST_F(DebugLogTest, NumbersAndWideTextAreEachOnePieceInTheStreamsDefaultFormat)
{
    // The default stream format keeps six significant digits, so 19.83111 is sent as 19.8311 and
    // 1234567 as 1.23457e+06. Unsigned integers keep their digits.
    struct Case
    {
        const char* name;
        std::function<void(Ulvo::DebugLog&)> write;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"float 0.1 widened", [](Ulvo::DebugLog& log) { log << 0.1f; }, {L"0.1"}},
        {"float 1234567", [](Ulvo::DebugLog& log) { log.WriteFloat(1234567.0f); }, {L"1.23457e+06"}},
        {"double 19.83111", [](Ulvo::DebugLog& log) { log << 19.83111; }, {L"19.8311"}},
        {"double small", [](Ulvo::DebugLog& log) { log.WriteDouble(-0.000012345678); }, {L"-1.23457e-05"}},
        {"unsigned, all ten digits", [](Ulvo::DebugLog& log) { log << 4294967295u; }, {L"4294967295"}},
        {"unsigned writer", [](Ulvo::DebugLog& log) { log.WriteUnsigned(0); }, {L"0"}},
        {"wide text", [](Ulvo::DebugLog& log) { log << std::wstring(L"\u00e9") << L"\n"; }, {L"\u00e9", L"\n"}},
        {"empty wide text, then a line break", [](Ulvo::DebugLog& log) { log << std::wstring() << "\n"; }, {L"\n"}},
    };
    for (const Case& c : cases)
    {
        // The rows share one log and one vector, so the pieces of the row before must go first.
        m_Sent.clear();
        c.write(m_Log);
        EXPECT_EQ(c.expected, m_Sent) << c.name;
    }

    m_Sent.clear();
    m_Log.SetEnabled(false);
    m_Log << 0.1f << 19.83111 << 7u;
    EXPECT_TRUE(m_Sent.empty());
}
