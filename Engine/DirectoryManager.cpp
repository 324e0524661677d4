// The core's search directories and the file search below the program directory.
#include "Engine/DirectoryManager.h"

#include "DiveDedav/File.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Ulvo
{
// Keeps a set of search directories and looks file names up in them. Directories are stored as
// given and resolved only during a search, so FindFile joins twice: program directory with search
// directory, then that result with the name. Because the set is sorted, text order and not the
// order of adding decides which of two files with the same name is found.
const wchar_t* const g_sArchitectureDirectory = L"bin/Win32/";
const wchar_t* const g_sPluginDirectory = L"Plugins/";

const std::string DirectoryManager::ms_sSingletonName = "Ulvo::DirectoryManager";

std::wstring AppendPath(const std::wstring& left, const std::wstring& part)
{
    std::wstring right = part;
    std::replace(right.begin(), right.end(), L'\\', L'/');
    // The empty checks come first because back() and front() need a character: "bin" and "a\b"
    // give "bin/a/b".
    const bool separated = left.empty() || left.back() == L'/' || left.back() == L':' ||
                           (!right.empty() && right.front() == L'/');
    return separated ? left + right : left + L"/" + right;
}

std::wstring ResolveBelowProgramDirectory(const std::wstring& path)
{
    if (!path.empty() && (path.front() == L'/' || path.front() == L'\\'))
        return path;
    return AppendPath(GetExecutableDirectory(), path);
}

DirectoryManager::DirectoryManager(Core& core) : DependentSingleton<DirectoryManager>(core) {}

DirectoryManager::~DirectoryManager() {}

void DirectoryManager::AddDirectory(const std::wstring& directory)
{
    m_Directories.insert(directory);
}

std::wstring DirectoryManager::FindFile(const std::wstring& name) const
{
    for (const std::wstring& directory : m_Directories)
    {
        const std::wstring candidate = AppendPath(ResolveBelowProgramDirectory(directory), name);
        // With an error code, a failed query counts as no match instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(Platform::PathFromWide(candidate), error))
            return candidate;
    }
    return std::wstring();
}
} // namespace Ulvo
