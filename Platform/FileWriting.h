// Writing a file whole or not at all.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace Ulvo
{
namespace Platform
{
// Writes the bytes into a new file in the target's folder, checking every write, flushes it to
// the device and renames it over the target, so that the target holds either all its old bytes
// or all the new ones. A replaced file keeps its mode; a new one gets the mode a newly created
// file gets. A file this process may not write, or whose mode grants no one a write, is not
// replaced ("Permission denied"). A symbolic link stays a link: the file it leads to is replaced. A device or a FIFO,
// which cannot be replaced, is written in place. On any failure the new file is removed and
// std::system_error carries the error of the step that failed; its code's message is the
// system's text, such as "No space left on device".
//
// The calls that write, flush, close and rename the new file are taken from `calls`: the system's
// own unless a test gives others (a write that takes fewer bytes than asked, a flush that fails).
struct FileCalls
{
    ssize_t (*write)(int file, const void* bytes, size_t count);
    int (*fsync)(int file);
    int (*close)(int file);
    int (*rename)(const char* from, const char* to);

    static FileCalls System();
};
void WriteWholeFile(const std::filesystem::path& target, const std::string& bytes,
                    const FileCalls& calls = FileCalls::System());

// From now on SIGINT and SIGTERM first remove the new file of a WriteWholeFile in progress (its
// target keeps its old bytes, or stays absent), then end the process as they would have. A signal
// that the process ignores stays ignored. One write at a time is looked after: the first of writes
// that run at once on several threads.
void RemoveUnfinishedFileOnSignals();
} // namespace Platform
} // namespace Ulvo
