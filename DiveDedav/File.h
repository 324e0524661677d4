// Whole-file reading and the program's directory.
#pragma once

#include "Singleton/DependentSingleton.h"

#include <cstdint>
#include <filesystem>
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
// looked in (made absolute against the current directory). Loaders give the name as BlueprintFolder
// resolved it.
std::string MissingFileMessage(const std::string& owner, const std::wstring& name);

// Directory of the running program, '/'-separated, ending in '/'.
std::wstring GetExecutableDirectory();

// The folder that a graph's relative file names (textures, meshes) are taken from: the folder of
// the blueprint file the graph was loaded from, one per core, whatever folder is current or was
// visited since. None (the current folder) for a graph that was never loaded.
class BlueprintFolder : public DependentSingleton<BlueprintFolder>
{
public:
    static const std::string ms_sSingletonName;

    explicit BlueprintFolder(Core& core) : DependentSingleton<BlueprintFolder>(core) {}

    // An empty folder stands for the current folder.
    void Set(const std::filesystem::path& folder) { m_Folder = folder; }
    const std::filesystem::path& Get() const { return m_Folder; }
    // The name as the graph means it: a relative name below the folder, an absolute or empty one
    // as it is.
    std::wstring Resolve(const std::wstring& name) const;

private:
    std::filesystem::path m_Folder;
};
} // namespace Ulvo
