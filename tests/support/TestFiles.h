// Test helper: a temporary directory of files a test writes, removed with the object.
#pragma once

#include "Platform/Utf8.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace UlvoTest
{
class TestFiles
{
public:
    // The directory's name starts with the prefix (UTF-8), followed by the process and a count.
    explicit TestFiles(const std::string& prefix = "ulvo-test")
    {
        static std::atomic<int> s_Counter{0};
        m_Root = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(s_Counter++));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
    }
    ~TestFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }
    TestFiles(const TestFiles&) = delete;
    TestFiles& operator=(const TestFiles&) = delete;

    // Writes the bytes to a file below the root (directories made as needed); its wide path.
    std::wstring Write(const std::string& relativePath, const std::string& bytes) const
    {
        const std::filesystem::path path = m_Root / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return Ulvo::Platform::WideFromPath(path);
    }
    std::wstring Path(const std::string& relativePath) const
    {
        return Ulvo::Platform::WideFromPath(m_Root / relativePath);
    }
    const std::filesystem::path& Root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
};
} // namespace UlvoTest
