// Whole-file reading and the program's directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ulvo
{
// Owner of a file's bytes, followed by one zero byte that the count leaves out.
class File
{
public:
    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Throws ExceptionFileMissing "File does not exist " / "Could not open file " + path;
    // a failed load keeps the previous buffer and count.
    virtual void Load(const std::wstring& path);

    const char* GetData() const { return m_pBuffer; }
    unsigned int GetSize() const { return m_uiSize; }

private:
    char* m_pBuffer = nullptr;
    unsigned int m_uiSize = 0;
};

// The file's bytes, read in one call, no terminating zero; throws ExceptionFileMissing
// "Could not open file " + path for a path that is not a regular file (a directory, a FIFO, a
// device) or cannot be opened, and ExceptionFileIO "Could not read file " + path for a short read.
std::vector<char> ReadWholeFile(const std::wstring& path);
// The same for a file that may hold at most maxBytes: a larger one is refused before anything is
// allocated or read, with ExceptionFileIO "<path> holds N bytes, more than the M " + what + " may
// hold".
std::vector<char> ReadWholeFile(const std::wstring& path, std::uintmax_t maxBytes, const std::string& what);

// True when the path names an existing regular file (or a link to one); false for a directory,
// an empty path or anything that cannot be examined. Never throws.
bool IsRegularFile(const std::wstring& path);

// What a loader reports when its file name names no regular file: "<owner>: Could not find file
// \"<name>\" in \"<folder>\"" and a line break, with the file's name first and then the folder it
// looked in (made absolute against the current directory, where a relative name resolves).
std::string MissingFileMessage(const std::string& owner, const std::wstring& name);

// Directory of the running program, '/'-separated, ending in '/'.
std::wstring GetExecutableDirectory();
} // namespace Ulvo
