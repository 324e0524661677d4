// Test helper: a temporary directory of shader files, removed with the object.
#pragma once

#include "Platform/Utf8.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace UlvoTest
{
class ShaderTestFiles
{
public:
    // Writes the bytes to a file below the root (directories made as needed); its wide path.
    std::wstring Write(const std::string& relativePath, const std::string& bytes) const
    {
        const std::filesystem::path path = Root() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return Ulvo::Platform::WideFromPath(path);
    }
    std::wstring Path(const std::string& relativePath) const
    {
        return Ulvo::Platform::WideFromPath(Root() / relativePath);
    }
    const std::filesystem::path& Root() const { return m_Directory.Path(); }

private:
    TempDirectory m_Directory;
};

// Makes a directory the working directory for the object's life.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
        : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_Previous); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path m_Previous;
};
} // namespace UlvoTest
