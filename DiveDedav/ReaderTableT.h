// A table of file readers keyed by lower-case extension, shared by the image and mesh loaders.
#pragma once

#include "DiveDedav/File.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Ulvo
{
namespace GFX
{
// T is the value a reader makes. A reader gets the file's bytes, their count and the
// directory that holds the file; it throws when it cannot read the data.
template <typename T>
class ReaderTableT
{
public:
    using LoadFunction =
        std::function<std::unique_ptr<T>(const char* data, unsigned int size, const std::filesystem::path& directory)>;

    // Stored as given, so readers register lower-case extensions without the dot; an empty
    // function leaves an earlier reader in place.
    void RegisterLoader(const std::wstring& extension, LoadFunction reader)
    {
        if (reader)
            m_Readers[extension] = std::move(reader);
    }

    // Reads the file (ExceptionFileMissing when it is missing or unreadable) and hands it to the
    // reader of its lower-cased extension with the file's parent directory.
    std::unique_ptr<T> Load(const std::wstring& path) const
    {
        const std::wstring extension = GetLowerCaseExtension(path);
        File file;
        file.Load(path);
        const std::filesystem::path directory = Platform::PathFromWide(path).parent_path();
        return LoadFromMemory(extension, file.GetData(), file.GetSize(), directory);
    }

    // Empty when there is nothing to read or no reader for the extension (exact comparison).
    std::unique_ptr<T> LoadFromMemory(const std::wstring& extension, const char* data, unsigned int size,
                                      const std::filesystem::path& directory) const
    {
        if (!data || size == 0)
            return nullptr;
        const auto found = m_Readers.find(extension);
        if (found == m_Readers.end())
            return nullptr;
        const LoadFunction reader = found->second; // a reader may register others while it runs
        return reader(data, size, directory);
    }

    // "*.a;*.b" in extension order; empty without readers.
    std::wstring GetExtensionFilter() const
    {
        std::wstring filter;
        for (const auto& entry : m_Readers)
        {
            if (!filter.empty())
                filter += L";";
            filter += L"*." + entry.first;
        }
        return filter;
    }

private:
    std::map<std::wstring, LoadFunction> m_Readers;
};
} // namespace GFX
} // namespace Ulvo
