// The core's search directories and the file search below the program directory.
#pragma once

#include "Singleton/DependentSingleton.h"

#include <set>
#include <string>

namespace Ulvo
{
// The architecture sub-directory of the engine root and of the working directory, and the
// plug-in directory below the root's architecture directory.
extern const wchar_t* const g_sArchitectureDirectory; // "bin/Win32/"
extern const wchar_t* const g_sPluginDirectory; // "Plugins/"

// Joins two path parts: backslashes in the part become '/', and one '/' goes between them
// unless the left part is empty or ends in '/' or ':', or the part begins with '/'.
std::wstring AppendPath(const std::wstring& left, const std::wstring& part);

// A relative path taken below the program directory; an absolute path as it is.
std::wstring ResolveBelowProgramDirectory(const std::wstring& path);

class DirectoryManager : public DependentSingleton<DirectoryManager>
{
public:
    static const std::string ms_sSingletonName;

    explicit DirectoryManager(Core& core);
    ~DirectoryManager() override;

    // A directory already present is not added twice.
    void AddDirectory(const std::wstring& directory);
    // In search order: plain comparison of the texts.
    const std::set<std::wstring>& GetDirectories() const { return m_Directories; }

    // The first regular file of that name below a search directory, each directory taken below
    // the program directory; empty when there is none.
    std::wstring FindFile(const std::wstring& name) const;

private:
    std::set<std::wstring> m_Directories;
};
} // namespace Ulvo
