// Whole-file reading: empty files, directories, failed reloads, paths beyond Latin-1.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"
#include "support/FinishesWithin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
// Reads real files from a temporary directory through File::Load, which keeps a buffer inside the
// object, and through ReadWholeFile, which returns the bytes. SetUp creates the directory and
// TearDown removes it with its contents. Write and Wide turn a UTF-8 name into the wide path that
// the library takes, and What turns a missing-file exception into its text for comparison. The
// tests cover content, failure texts, what counts as a regular file and the directory of the
// executable.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        m_Dir = std::filesystem::temp_directory_path() / ("ulvo_file_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Dir);
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the link to
    // /dev/zero made by one test leaves the device alone.
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // Writes the bytes under the name (UTF-8 on disk) and returns the file's wide path.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the bytes can be read back once the path is returned. Binary mode keeps line ends as
        // they are.
        std::ofstream(m_Dir / name, std::ios::binary) << bytes;
        return Wide(name);
    }
    std::wstring Wide(const std::string& name) const { return Ulvo::Platform::WideFromPath(m_Dir / name); }

    std::filesystem::path m_Dir;
};

// Other exception types are not caught and fail the test. The marker text makes an action that
// throws nothing differ from an expected message.
std::string What(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Ulvo::ExceptionFileMissing& e)
    {
        return e.what();
    }
    return "(nothing thrown)";
}
} // namespace

TEST_F(FileTest, EmptyFileGivesCountZeroAndOneZeroByte)
{
    const std::wstring path = Write("empty.bin", "");
    Ulvo::File file;
    file.Load(path);
    EXPECT_EQ(0u, file.GetSize());
    // Even with a size of 0 the buffer exists, so the terminating zero can be read.
    ASSERT_NE(nullptr, file.GetData());
    EXPECT_EQ('\0', file.GetData()[0]);
    EXPECT_TRUE(Ulvo::ReadWholeFile(path).empty());
}

TEST_F(FileTest, BytesArriveUnchangedWithZeroAfterThem)
{
    // The length is given explicitly because the zero after "a" would otherwise end the text: a,
    // 0, b, CR, LF and FF make 6 bytes.
    const std::string bytes("a\0b\r\n\xFF", 6);
    const std::wstring path = Write("data.bin", bytes);
    Ulvo::File file;
    file.Load(path);
    ASSERT_EQ(bytes.size(), file.GetSize());
    EXPECT_EQ(0, std::memcmp(bytes.data(), file.GetData(), bytes.size()));
    EXPECT_EQ('\0', file.GetData()[bytes.size()]);
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.end()), Ulvo::ReadWholeFile(path));
}

TEST_F(FileTest, DirectoriesAndMissingFilesThrowWithThePath)
{
    // The accented name shows that the wide path is turned back into the same UTF-8 bytes in the
    // message.
    std::filesystem::create_directory(m_Dir / "sub\xC3\xA9");
    const std::wstring directory = Wide("sub\xC3\xA9");
    const std::wstring missing = Wide("missing.bin");
    const std::string narrowDirectory = (m_Dir / "sub\xC3\xA9").string();
    const std::string narrowMissing = (m_Dir / "missing.bin").string();

    // The two readers word the same failure differently: Load says the file does not exist, even
    // for a directory that does, and ReadWholeFile says it could not be opened.
    EXPECT_EQ("File does not exist " + narrowDirectory, What([&] { Ulvo::File().Load(directory); }));
    EXPECT_EQ("File does not exist " + narrowMissing, What([&] { Ulvo::File().Load(missing); }));
    EXPECT_EQ("Could not open file " + narrowDirectory, What([&] { Ulvo::ReadWholeFile(directory); }));
    EXPECT_EQ("Could not open file " + narrowMissing, What([&] { Ulvo::ReadWholeFile(missing); }));
}

// A FIFO would block the read until a writer comes and a device may never end: neither is read.
TEST_F(FileTest, WholeFileReadRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo((m_Dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", m_Dir / "zero");
    for (const char* name : {"pipe", "zero"})
    {
        const std::wstring path = Wide(name);
        // The time limit turns a read that never ends into a failed assertion; the result is empty
        // when the time runs out.
        const auto text = UlvoTest::FinishesWithin(std::chrono::seconds(10), [&] {
            return What([&] { Ulvo::ReadWholeFile(path); });
        });
        ASSERT_TRUE(text) << name << " is still being read";
        // The message names the link that was asked for, not the device it points to.
        EXPECT_EQ("Could not open file " + (m_Dir / name).string(), *text);
    }
    EXPECT_EQ("Could not open file /dev/null", What([&] { Ulvo::ReadWholeFile(L"/dev/null"); }));
}

TEST_F(FileTest, FailedLoadKeepsThePreviousBuffer)
{
    Ulvo::File file;
    file.Load(Write("first.txt", "first"));
    // Comparing the pointer as well as the text shows that a failed load leaves the old buffer in
    // place and does not build an equal one.
    const char* before = file.GetData();
    std::filesystem::create_directory(m_Dir / "dir");
    for (const std::wstring& bad : {Wide("dir"), Wide("missing.txt")})
    {
        EXPECT_THROW(file.Load(bad), Ulvo::ExceptionFileMissing);
        EXPECT_EQ(before, file.GetData());
        ASSERT_EQ(5u, file.GetSize());
        EXPECT_STREQ("first", file.GetData());
    }
}

TEST_F(FileTest, PathAboveLatin1OpensThatFileNotItsTruncation)
{
    // U+6587 truncated to its low byte would name "\x87.txt".
    const std::wstring wide = Write("\xE6\x96\x87.txt", "wide");
    // This second file makes a truncated name open successfully with the wrong content, so the
    // text comparison below can tell the two apart.
    Write("\x87.txt", "truncated");
    // ".txt" takes the last 4 characters, so size - 5 is the one before them. It must be the
    // single character U+6587, not three widened bytes.
    ASSERT_EQ(L'\u6587', wide[wide.size() - 5]);

    Ulvo::File file;
    file.Load(wide);
    EXPECT_STREQ("wide", file.GetData());
    const std::vector<char> bytes = Ulvo::ReadWholeFile(wide);
    EXPECT_EQ("wide", std::string(bytes.begin(), bytes.end()));
}

TEST_F(FileTest, OnlyExistingRegularFilesAndLinksToThemAreRegularFiles)
{
    const std::wstring file = Write("file.txt", "x");
    const std::wstring empty = Write("empty.txt", "");
    std::filesystem::create_directory(m_Dir / "dir");
    std::filesystem::create_symlink(m_Dir / "file.txt", m_Dir / "link");
    // The target is never created, so the link exists but leads to nothing.
    std::filesystem::create_symlink(m_Dir / "gone.txt", m_Dir / "dangling");
    EXPECT_TRUE(Ulvo::IsRegularFile(file));
    EXPECT_TRUE(Ulvo::IsRegularFile(empty));
    EXPECT_TRUE(Ulvo::IsRegularFile(Wide("link")));
    // The last path treats a regular file as a directory. It and the empty path must give false
    // and not throw.
    for (const std::wstring& notAFile : {Wide("dir"), Wide("missing.txt"), Wide("dangling"), std::wstring(),
                                         Wide("file.txt/inside")})
        EXPECT_FALSE(Ulvo::IsRegularFile(notAFile)) << Ulvo::WStringToString(notAFile);
}

TEST(ExecutableDirectory, IsTheAbsoluteTestDirectoryWithFinalSlash)
{
    const std::wstring directory = Ulvo::GetExecutableDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(L'/', directory.front());
    const std::wstring tail = L"/bin/Tests/";
    // Checked first because the subtraction below would wrap around if the directory were shorter
    // than the tail.
    ASSERT_GE(directory.size(), tail.size());
    EXPECT_EQ(tail, directory.substr(directory.size() - tail.size()));
}
