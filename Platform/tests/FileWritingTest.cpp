// Files written whole or not at all: what a replaced file, a new file, a link and a device hold
// after a write, and after writes that the kernel fails part-way (a file-size limit, a full file
// system): the target keeps its bytes and nothing is left beside it.
#include "Platform/FileWriting.h"

#include "support/FailingWrites.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>

namespace
{
namespace fs = std::filesystem;
using Ulvo::Platform::WriteWholeFile;
using UlvoTest::NamesIn;

const std::string kOldBytes = "<root>old</root>\n";
// More than the limits below let through, so that a write fails after its first bytes went out.
const std::string kNewBytes(256 * 1024, 'n');

std::string BytesOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteOldFile(const fs::path& path)
{
    std::ofstream(path, std::ios::binary) << kOldBytes;
}

// The system's text for the error the write failed with; empty when it wrote.
std::string WriteError(const fs::path& target, const std::string& bytes)
{
    try
    {
        WriteWholeFile(target, bytes);
        return std::string();
    }
    catch (const std::system_error& error)
    {
        return error.code().message();
    }
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Runs the body in a child process that has a mount namespace of its own with a 64 KiB tmpfs on
// the folder, and returns what the body returned; nothing when the system allows no such mount.
std::optional<std::string> InSmallFileSystem(const fs::path& folder, const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        // Private, so that the mount is neither seen outside nor left behind.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        const std::string text = body();
        const bool sent = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}
} // namespace

TEST(WriteWholeFile, AReplacedFileKeepsItsModeAndANewFileGetsANewFilesMode)
{
    UlvoTest::TempDirectory directory;
    // The set-user-id, set-group-id and sticky bits included.
    for (const mode_t mode : {0600, 0640, 0755, 04750, 02770, 01644})
    {
        const fs::path target = directory.Path() / ("Mode" + std::to_string(mode) + ".xml");
        WriteOldFile(target);
        ASSERT_EQ(0, ::chmod(target.c_str(), mode));
        ASSERT_EQ(mode, ModeOf(target)) << mode;
        EXPECT_EQ("", WriteError(target, kNewBytes)) << mode;
        EXPECT_EQ(kNewBytes, BytesOf(target)) << mode;
        EXPECT_EQ(mode, ModeOf(target)) << mode;
    }
    const fs::path created = directory.Path() / "New.xml";
    EXPECT_EQ("", WriteError(created, kOldBytes));
    EXPECT_EQ(kOldBytes, BytesOf(created));
    EXPECT_EQ(NewFileMode(), ModeOf(created));
    EXPECT_EQ((std::vector<std::string>{"Mode1528.xml", "Mode2536.xml", "Mode384.xml", "Mode416.xml", "Mode493.xml",
                                        "Mode932.xml", "New.xml"}),
              NamesIn(directory.Path()));
}

TEST(WriteWholeFile, ALinkStaysALinkAndADeviceIsWrittenInPlace)
{
    UlvoTest::TempDirectory directory;
    const fs::path file = directory.Path() / "Real.xml";
    const fs::path link = directory.Path() / "Link.xml";
    WriteOldFile(file);
    fs::create_symlink("Real.xml", link);
    EXPECT_EQ("", WriteError(link, kNewBytes));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(kNewBytes, BytesOf(file));
    EXPECT_EQ((std::vector<std::string>{"Link.xml", "Real.xml"}), NamesIn(directory.Path()));

    // A device cannot be replaced: /dev/null takes the bytes, /dev/full refuses them.
    EXPECT_EQ("", WriteError("/dev/null", kNewBytes));
    EXPECT_EQ("No space left on device", WriteError("/dev/full", kNewBytes));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// File calls that fail or fall short, in place of the system's (FileCalls).
ssize_t WriteAFewBytes(int file, const void* bytes, size_t count)
{
    return ::write(file, bytes, std::min<size_t>(count, 3));
}
ssize_t WriteNothing(int, const void*, size_t)
{
    return 0;
}
int FlushFailing(int)
{
    errno = EIO;
    return -1;
}
int FlushNotSupported(int)
{
    errno = EINVAL;
    return -1;
}
int CloseFailing(int file)
{
    ::close(file);
    errno = EDQUOT;
    return -1;
}
int RenameFailing(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// Each file call falling short or failing, over a file and as a new file: a write that takes a few
// bytes at a time still writes them all; a failure of any call keeps the target's old bytes (or no
// target), leaves nothing beside it and says why; a file system that cannot flush still writes.
TEST(WriteWholeFile, EveryFileCallThatFallsShortOrFailsIsHandled)
{
    const Ulvo::Platform::FileCalls system = Ulvo::Platform::FileCalls::System();
    const auto with = [&system](auto change) {
        Ulvo::Platform::FileCalls calls = system;
        change(calls);
        return calls;
    };
    const struct
    {
        const char* what;
        Ulvo::Platform::FileCalls calls;
        const char* error; // empty: written
    } cases[] = {
        {"a write of a few bytes at a time", with([](auto& c) { c.write = WriteAFewBytes; }), ""},
        {"a write that takes nothing", with([](auto& c) { c.write = WriteNothing; }), "Input/output error"},
        {"a failed flush", with([](auto& c) { c.fsync = FlushFailing; }), "Input/output error"},
        {"a flush the file system cannot do", with([](auto& c) { c.fsync = FlushNotSupported; }), ""},
        {"a failed close", with([](auto& c) { c.close = CloseFailing; }), "Disk quota exceeded"},
        {"a failed rename", with([](auto& c) { c.rename = RenameFailing; }), "Invalid cross-device link"},
    };
    const std::string bytes = "<root>" + std::string(100, 'n') + "</root>\n";
    for (const auto& c : cases)
        for (const bool existing : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a file" : ", as a new file"));
            UlvoTest::TempDirectory directory;
            const fs::path target = directory.Path() / "Target.xml";
            if (existing)
                WriteOldFile(target);
            std::string error;
            try
            {
                WriteWholeFile(target, bytes, c.calls);
            }
            catch (const std::system_error& failure)
            {
                error = failure.code().message();
            }
            EXPECT_EQ(c.error, error);
            const bool written = std::string(c.error).empty();
            EXPECT_EQ(written || existing ? std::vector<std::string>{"Target.xml"} : std::vector<std::string>(),
                      NamesIn(directory.Path()));
            if (written)
            {
                EXPECT_EQ(bytes, BytesOf(target));
            }
            else if (existing)
            {
                EXPECT_EQ(kOldBytes, BytesOf(target));
            }
        }
}

// The kernel fails the write itself; the target is a file with old bytes or a name not yet taken.
TEST(WriteWholeFile, AWriteFailedPartWayLeavesTheTargetAsItWasAndNothingBeside)
{
    const struct
    {
        const char* what;
        bool existing;
        const char* error;
    } cases[] = {
        {"over a file", true, "File too large"},
        {"as a new file", false, "File too large"},
    };
    for (const auto& c : cases)
    {
        UlvoTest::TempDirectory directory;
        const fs::path target = directory.Path() / "Target.xml";
        if (c.existing)
            WriteOldFile(target);
        const std::vector<std::string> before = NamesIn(directory.Path());
        std::string error;
        {
            UlvoTest::FileSizeLimit limit(16 * 1024);
            ASSERT_TRUE(limit.IsSet());
            error = WriteError(target, kNewBytes);
        }
        EXPECT_EQ(c.error, error) << c.what;
        EXPECT_EQ(before, NamesIn(directory.Path())) << c.what;
        if (c.existing)
        {
            EXPECT_EQ(kOldBytes, BytesOf(target)) << c.what;
        }
    }
}

// What cannot be written at all is refused with the system's reason, and nothing is made.
TEST(WriteWholeFile, WhatCannotBeWrittenSaysWhyAndMakesNothing)
{
    UlvoTest::TempDirectory directory;
    fs::create_directory(directory.Path() / "Folder.xml");
    fs::create_directory(directory.Path() / "ReadOnly");
    ::chmod((directory.Path() / "ReadOnly").c_str(), 0555);
    // A write-protected file keeps its bytes, also for the superuser.
    WriteOldFile(directory.Path() / "Protected.xml");
    ::chmod((directory.Path() / "Protected.xml").c_str(), 0444);
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"Folder.xml", "Is a directory"},
        {"Missing/Target.xml", "No such file or directory"},
        // Modes do not stop the superuser.
        {"ReadOnly/Target.xml", ::geteuid() == 0 ? "" : "Permission denied"},
        {"Protected.xml", "Permission denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, WriteError(directory.Path() / c.name, kNewBytes)) << c.name;
    EXPECT_EQ(kOldBytes, BytesOf(directory.Path() / "Protected.xml"));
    EXPECT_EQ(0444u, ModeOf(directory.Path() / "Protected.xml"));
    EXPECT_EQ((std::vector<std::string>{"Folder.xml", "Protected.xml", "ReadOnly"}), NamesIn(directory.Path()));
    EXPECT_EQ(std::vector<std::string>(), NamesIn(directory.Path() / "Folder.xml"));
    if (::geteuid() != 0)
    {
        EXPECT_EQ(std::vector<std::string>(), NamesIn(directory.Path() / "ReadOnly"));
    }
    ::chmod((directory.Path() / "ReadOnly").c_str(), 0755);
}

// A real full file system, where the system lets a test mount one: the write fails part-way
// with ENOSPC, over a file and as a new file.
TEST(WriteWholeFile, OnAFullFileSystemTheTargetKeepsItsBytesAndNothingIsLeft)
{
    UlvoTest::TempDirectory directory;
    const fs::path folder = directory.Path();
    const std::optional<std::string> result = InSmallFileSystem(folder, [&] {
        WriteOldFile(folder / "Kept.xml");
        const std::string over = WriteError(folder / "Kept.xml", kNewBytes);
        const std::string created = WriteError(folder / "New.xml", kNewBytes);
        std::string names;
        for (const std::string& name : NamesIn(folder))
            names += name + " ";
        return over + "; " + created + "; " + (BytesOf(folder / "Kept.xml") == kOldBytes ? "kept" : "changed") + "; " +
               names;
    });
    if (!result)
        GTEST_SKIP() << "this system lets the test mount no file system";
    EXPECT_EQ("No space left on device; No space left on device; kept; Kept.xml ", *result);
}

namespace
{
// A write that the signal interrupts: the first write call raises it.
int g_iSignalDuringWrite = 0;
ssize_t WriteRaisingTheSignal(int file, const void* bytes, size_t count)
{
    ::raise(g_iSignalDuringWrite);
    return ::write(file, bytes, count);
}

// Runs a whole-file write in a child process whose first write call raises the signal, with the
// handlers of RemoveUnfinishedFileOnSignals installed (the signal ignored before, when asked);
// returns the child's wait status.
int WriteInterruptedBy(int signal, const fs::path& target, bool ignored)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (ignored)
            ::signal(signal, SIG_IGN);
        Ulvo::Platform::RemoveUnfinishedFileOnSignals();
        g_iSignalDuringWrite = signal;
        Ulvo::Platform::FileCalls calls = Ulvo::Platform::FileCalls::System();
        calls.write = &WriteRaisingTheSignal;
        try
        {
            WriteWholeFile(target, kNewBytes, calls);
        }
        catch (...)
        {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}
} // namespace

// SIGINT or SIGTERM during a write ends the program as it would, without the new file beside the
// target; a signal the program ignores changes nothing, and the write completes.
TEST(WriteWholeFile, AnEndingSignalDuringAWriteLeavesNothingBesideTheTarget)
{
    for (const int signal : {SIGINT, SIGTERM})
        for (const bool existing : {true, false})
        {
            const std::string what = std::string(::strsignal(signal)) + (existing ? " over a file" : " as a new file");
            UlvoTest::TempDirectory directory;
            const fs::path target = directory.Path() / "Target.png";
            if (existing)
                WriteOldFile(target);
            const std::vector<std::string> before = NamesIn(directory.Path());
            const int status = WriteInterruptedBy(signal, target, false);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << what << ": " << status;
            EXPECT_EQ(before, NamesIn(directory.Path())) << what;
            if (existing)
            {
                EXPECT_EQ(kOldBytes, BytesOf(target)) << what;
            }

            const int ignoredStatus = WriteInterruptedBy(signal, target, true);
            EXPECT_TRUE(WIFEXITED(ignoredStatus) && WEXITSTATUS(ignoredStatus) == 0) << what << ": " << ignoredStatus;
            EXPECT_EQ(kNewBytes, BytesOf(target)) << what;
        }
}
