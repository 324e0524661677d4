// Test helper: a fresh temporary directory, removed with everything in it.
#pragma once

#include "Platform/Utf8.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace UlvoTest
{
// A fresh directory under the system's temporary directory, removed with everything in it. Its
// name starts with the prefix (UTF-8), followed by the process and a count.
class TempDirectory
{
public:
    explicit TempDirectory(const std::string& prefix = "ulvo-test")
    {
        static std::atomic<int> counter{0};
        m_Path = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
        std::filesystem::create_directories(m_Path);
    }
    ~TempDirectory()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::wstring Wide() const { return Ulvo::Platform::WideFromPath(m_Path); }

private:
    std::filesystem::path m_Path;
};
} // namespace UlvoTest
