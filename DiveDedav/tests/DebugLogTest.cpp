// The debug log sends every piece at once and nothing when empty or disabled.
#include "DiveDedav/DebugLog.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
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
    m_Log << std::string("caf\xC3\xA9") << 42 << L"wide" << -7;
    EXPECT_EQ((std::vector<std::wstring>{L"caf\u00e9", L"42", L"wide", L"-7"}), m_Sent);
}

TEST_F(DebugLogTest, EmptyTextSendsNothing)
{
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
    m_Log << "\n";
    EXPECT_EQ((std::vector<std::wstring>{L"\n"}), m_Sent);
}
