// Test helpers for writes that fail part-way: a file-size limit that the kernel enforces, and the
// names a folder holds, to see that a failed write left nothing behind.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace UlvoTest
{
// While it lives, a write that would take any file of the process past the given size fails
// with EFBIG ("File too large"), as the kernel enforces the limit; the signal the kernel also
// sends is ignored meanwhile. The superuser is held to the limit too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_bSet = ::getrlimit(RLIMIT_FSIZE, &m_Previous) == 0;
        m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Previous;
        limit.rlim_cur = bytes;
        m_bSet = m_bSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_bSet)
            ::setrlimit(RLIMIT_FSIZE, &m_Previous);
        std::signal(SIGXFSZ, m_PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds (a test that relies on it asserts this).
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_Previous{};
    void (*m_PreviousHandler)(int) = SIG_DFL;
    bool m_bSet = false;
};

// The names of the entries of the folder, hidden ones included, in byte order.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace UlvoTest
