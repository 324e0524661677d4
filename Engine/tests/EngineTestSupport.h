// Fixtures of the engine tests: temporary trees, test plug-in files and captured debug output.
#pragma once

#include "DiveDedav/File.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace UlvoTest
{
namespace fs = std::filesystem;

// Copies a built library to the destination file, making its directory.
inline void LayPlugin(const std::string& builtFile, const fs::path& destination)
{
    fs::create_directories(destination.parent_path());
    fs::copy_file(builtFile, destination, fs::copy_options::overwrite_existing);
}

inline void WriteTextFile(const fs::path& file, const std::string& text = "x")
{
    fs::create_directories(file.parent_path());
    FILE* stream = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fclose(stream);
}

// The absolute path written relative to the program directory ("../../.." up to the root).
inline std::wstring RelativeToProgramDirectory(const fs::path& absolute)
{
    const fs::path program = Ulvo::Platform::PathFromWide(Ulvo::GetExecutableDirectory());
    std::wstring relative;
    for (const fs::path& part : program.relative_path())
        if (!part.empty())
            relative += L"../";
    return relative + Ulvo::Platform::WideFromPath(absolute.relative_path());
}

// Changes the current directory for the scope.
class CurrentDirectoryGuard
{
public:
    explicit CurrentDirectoryGuard(const fs::path& directory) : m_Previous(fs::current_path())
    {
        fs::current_path(directory);
    }
    ~CurrentDirectoryGuard() { fs::current_path(m_Previous); }

private:
    fs::path m_Previous;
};

// Collects each piece sent to the debug channel for the scope.
class DebugCapture
{
public:
    DebugCapture()
    {
        m_Previous = Ulvo::Platform::SetDebugOutputSink([this](const std::wstring& piece) { m_Pieces.push_back(piece); });
    }
    ~DebugCapture() { Ulvo::Platform::SetDebugOutputSink(m_Previous); }

    const std::vector<std::wstring>& Pieces() const { return m_Pieces; }

private:
    std::vector<std::wstring> m_Pieces;
    Ulvo::Platform::DebugOutputSink m_Previous;
};
} // namespace UlvoTest
