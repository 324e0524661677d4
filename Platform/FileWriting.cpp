// Writing a file whole or not at all, through a temporary file renamed over the target.
#include "Platform/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <system_error>

namespace Ulvo
{
namespace Platform
{
namespace
{
namespace fs = std::filesystem;

[[noreturn]] void ThrowError(int error)
{
    throw std::system_error(error, std::generic_category());
}

// Writes every byte, also when a write takes fewer than it was given; false, with errno set, when a
// write fails.
bool WriteAll(int file, const std::string& bytes, const FileCalls& calls)
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = calls.write(file, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A device or a FIFO takes the bytes as they come; it cannot be replaced by another file.
void WriteInPlace(const fs::path& target, const std::string& bytes)
{
    // A FIFO without a reader fails at once rather than stopping the program until one comes.
    const int file = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        ThrowError(errno);
    const int flags = ::fcntl(file, F_GETFL);
    if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0 || !WriteAll(file, bytes, FileCalls::System()))
    {
        const int error = errno;
        ::close(file);
        ThrowError(error);
    }
    if (::close(file) != 0)
        ThrowError(errno);
}

// The new file of the write in progress, which the signal handler removes. Whatever thread runs the
// handler, it reads the path only while the flag says it is whole; a path is recorded before its
// file is made and forgotten after the file is renamed or removed, so that no moment leaves a new
// file unrecorded (the name holds the process's number: no other process makes a file of it).
std::atomic<bool> g_bRecordTaken{false};
std::atomic<bool> g_bRecorded{false};
char g_UnfinishedPath[PATH_MAX];

// Records the path when no other write holds the record; false when this write may not use it.
bool Record(const fs::path& path, bool taken)
{
    if (!taken && g_bRecordTaken.exchange(true))
        return false;
    g_bRecorded = false;
    if (path.native().size() < sizeof(g_UnfinishedPath))
    {
        std::memcpy(g_UnfinishedPath, path.c_str(), path.native().size() + 1);
        g_bRecorded = true;
    }
    return true;
}

void Forget(bool taken)
{
    if (!taken)
        return;
    g_bRecorded = false;
    g_bRecordTaken = false;
}

void RemoveUnfinishedFile(int signal)
{
    if (g_bRecorded)
        ::unlink(g_UnfinishedPath);
    // The default action is back (SA_RESETHAND): raised again, the signal ends the process as soon
    // as the handler returns.
    ::raise(signal);
}

// Creates a file of a name no other file has in the target's folder: the target's name, hidden,
// with the process's number. The mode is that of any new file (0666 less the umask). Each name is
// recorded before the file is made; taken says whether this write holds the record.
int CreateFileBeside(const fs::path& target, fs::path& created, bool& taken)
{
    // Cut, so that the name stays within the system's limit of 255 bytes.
    const std::string name = target.filename().string().substr(0, 200);
    const std::string stem = "." + name + "." + std::to_string(::getpid());
    for (int attempt = 0;; ++attempt)
    {
        created = target.parent_path() / (stem + (attempt ? "-" + std::to_string(attempt) : "") + ".tmp");
        taken = Record(created, taken);
        const int file = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST || attempt == 100)
            return file;
    }
}
} // namespace

FileCalls FileCalls::System()
{
    return FileCalls{::write, ::fsync, ::close, ::rename};
}

void WriteWholeFile(const fs::path& path, const std::string& bytes, const FileCalls& calls)
{
    fs::path target = path;
    std::error_code linkError;
    if (fs::is_symlink(path, linkError))
    {
        fs::path resolved = fs::weakly_canonical(path, linkError);
        if (!linkError)
            target = resolved;
    }
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        ThrowError(EISDIR);
    if (exists && !S_ISREG(existing.st_mode))
        return WriteInPlace(target, bytes);
    // Renaming over a file needs only the folder's permission: a file that this process may not
    // write is refused as a plain write would refuse it, and so is one that grants no one a write
    // (mode 444), which even the superuser keeps.
    if (exists && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        ThrowError(EACCES);
    if (exists && ::access(target.c_str(), W_OK) != 0)
        ThrowError(errno);

    fs::path temporary;
    bool taken = false;
    const int file = CreateFileBeside(target, temporary, taken);
    if (file < 0)
    {
        const int error = errno;
        Forget(taken);
        ThrowError(error);
    }
    int error = 0;
    if (exists && ::fchmod(file, existing.st_mode & 07777) != 0)
        error = errno;
    else if (!WriteAll(file, bytes, calls))
        error = errno;
    // EINVAL: the file system cannot flush files to a device; the bytes are written all the same.
    else if (calls.fsync(file) != 0 && errno != EINVAL)
        error = errno;
    // Some file systems report a failed write only when the file is closed.
    if (calls.close(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && calls.rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    Forget(taken);
    if (error != 0)
        ThrowError(error);
}

void RemoveUnfinishedFileOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM})
    {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = &RemoveUnfinishedFile;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}
} // namespace Platform
} // namespace Ulvo
