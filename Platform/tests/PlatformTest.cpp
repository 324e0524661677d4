// The platform layer without a window system: text, clock, libraries, program path, debug channel.
#include "Platform/Library.h"
#include "Platform/Process.h"
#include "Platform/System.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

TEST(Utf8, RoundTripsEveryPlane)
{
    // One character for each length of UTF-8: 1, 2, 3 and 4 bytes, ten in all. The last one lies
    // outside the basic plane.
    const std::wstring text = L"a\u00e9\u6587\U0001F600";
    const std::string utf8 = Ulvo::Platform::EncodeUtf8(text);
    EXPECT_EQ("a\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", utf8);
    std::wstring back;
    ASSERT_TRUE(Ulvo::Platform::DecodeUtf8(utf8, back));
    EXPECT_EQ(text, back);
}

TEST(Utf8, RefusesMalformedInput)
{
    // In order: a lead byte with nothing after it, an overlong zero, a surrogate (U+D800), a value
    // above U+10FFFF, a lone continuation byte, and a wrong byte after good text.
    const char* cases[] = {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "ab\xFF"};
    for (const char* bytes : cases)
    {
        // A refusal must leave the output as it was. "ab\xFF" also shows that the good beginning
        // is not handed out.
        std::wstring out = L"kept";
        EXPECT_FALSE(Ulvo::Platform::DecodeUtf8(bytes, out)) << bytes;
        EXPECT_EQ(L"kept", out);
    }
}

TEST(Utf8, PathsKeepCharactersAboveLatin1)
{
    const auto dir = std::filesystem::temp_directory_path() / "ulvo_platform_utf8";
    std::filesystem::create_directories(dir);
    const std::wstring name = Ulvo::Platform::WideFromPath(dir) + L"/\u6587.txt";
    {
        // The inner block closes the file before the directory is looked at and removed.
        std::ofstream file(Ulvo::Platform::PathFromWide(name));
        file << "x";
    }
    // Spelled in bytes, so that the name on disk is checked without going through the conversion
    // under test.
    EXPECT_TRUE(std::filesystem::exists(dir / "\xE6\x96\x87.txt"));
    std::filesystem::remove_all(dir);
}

TEST(System, ClockStartsNearZeroAndGrows)
{
    Ulvo::System::Init();
    EXPECT_TRUE(Ulvo::System::m_bIsUnicodeOS);
    const float first = Ulvo::System::GetCurrentSystemTime();
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 60.0f);
    // It moves on within a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Two readings close together may be equal, hence the loop; the deadline turns a clock that
    // stands still into a failure and not a hang.
    while (Ulvo::System::GetCurrentSystemTime() <= first && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT(Ulvo::System::GetCurrentSystemTime(), first);
}

TEST(System, ClockSourceCanBeReplacedAndRestored)
{
    double now = 1.5;
    // The source refers to the local variable, so a change of it is seen at the next reading, and
    // the source must be removed before the test ends.
    Ulvo::Platform::ClockSource previous = Ulvo::Platform::SetClockSource([&now] { return now; });
    EXPECT_FALSE(previous);
    EXPECT_EQ(1.5f, Ulvo::System::GetCurrentSystemTime());
    // Floats of this size are 1/16 apart, so the quarter is kept exactly and can be compared for
    // equality.
    now = 1e6 + 0.25;
    EXPECT_EQ(1000000.25f, Ulvo::System::GetCurrentSystemTime());

    // Taking the source out hands it back still callable, and the real clock runs again.
    Ulvo::Platform::ClockSource replaced = Ulvo::Platform::SetClockSource(nullptr);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(1000000.25, replaced());
    const float real = Ulvo::System::GetCurrentSystemTime();
    EXPECT_GE(real, 0.0f);
    EXPECT_LT(real, 600.0f);
}

TEST(Library, MissingLibraryReportsTheLinkerText)
{
    EXPECT_EQ(nullptr, Ulvo::Platform::LoadLibraryFile(L"/nonexistent/Nothing.so"));
    EXPECT_NE(std::string::npos, Ulvo::Platform::GetLastLibraryError().find("Nothing.so"));
    // The null handle of a failed load may be passed on: no symbol is found and freeing reports
    // false. The wrapper has to see to this, since glibc's dlsym takes null as a search of the
    // global scope.
    EXPECT_EQ(nullptr, Ulvo::Platform::GetLibrarySymbol(nullptr, "x"));
    EXPECT_FALSE(Ulvo::Platform::FreeLibraryFile(nullptr));
}

TEST(Library, ResolvesAnExportOfASystemLibrary)
{
    Ulvo::Platform::LibraryHandle library = Ulvo::Platform::LoadLibraryFile(L"libm.so.6");
    ASSERT_NE(nullptr, library);
    EXPECT_NE(nullptr, Ulvo::Platform::GetLibrarySymbol(library, "cos"));
    EXPECT_EQ(nullptr, Ulvo::Platform::GetLibrarySymbol(library, "no_such_symbol_here"));
    EXPECT_FALSE(Ulvo::Platform::GetLastLibraryError().empty());
    EXPECT_TRUE(Ulvo::Platform::FreeLibraryFile(library));
}

TEST(Process, ProgramPathNamesThisTest)
{
    const std::wstring path = Ulvo::Platform::GetProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(L'/', path[0]);
    // Tied to the name of the test executable; renaming that breaks this check.
    EXPECT_NE(std::wstring::npos, path.find(L"Platform_Tests"));
}

TEST(Process, DebugSinkReceivesEachPiece)
{
    std::vector<std::wstring> pieces;
    // The sink refers to the local vector and has to be replaced before that goes. A line end
    // written alone must arrive as a piece of its own, not joined to the text before it.
    auto previous = Ulvo::Platform::SetDebugOutputSink([&](const std::wstring& piece) { pieces.push_back(piece); });
    Ulvo::Platform::WriteDebugOutput(L"a");
    Ulvo::Platform::WriteDebugOutput(L"\n");
    Ulvo::Platform::SetDebugOutputSink(previous);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"\n"}), pieces);
}
