// Test helper: a temporary directory of files a test writes, removed with the object.
#pragma once

#include "Platform/Utf8.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace UlvoTest
{
class TestFiles : private TempDirectory
{
public:
    // The directory's name starts with the prefix (UTF-8), followed by the process and a count.
    explicit TestFiles(const std::string& prefix = "ulvo-test") : TempDirectory(prefix) {}

    // Writes the bytes to a file below the root (directories made as needed); its wide path.
    std::wstring Write(const std::string& relativePath, const std::string& bytes) const
    {
        const std::filesystem::path path = Root() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return Ulvo::Platform::WideFromPath(path);
    }
    std::wstring Path(const std::string& relativePath) const
    {
        return Ulvo::Platform::WideFromPath(Root() / relativePath);
    }
    const std::filesystem::path& Root() const { return TempDirectory::Path(); }
};
} // namespace UlvoTest
