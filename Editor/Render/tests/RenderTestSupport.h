// Shared helpers of the command-line run's tests: staged samples, the staged program run in a
// process of its own, and its PNG files read back.
#pragma once

#include "support/SamplePath.h"

#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <fcntl.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace RenderTest
{
namespace fs = std::filesystem;

// The staged sample file (below Content/Samples/), as a path without "..".
inline std::string Staged(const std::wstring& sample)
{
    return fs::path(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(sample))).lexically_normal().string();
}

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A PNG file decoded (by stb's image reader) to 8-bit RGB; empty when it is no whole PNG.
struct Decoded
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // 0xRRGGBB at (x, y) from the top-left corner.
    unsigned long At(int x, int y) const
    {
        const size_t i = 3 * (size_t(y) * size_t(width) + size_t(x));
        return (static_cast<unsigned long>(rgb[i]) << 16) | (static_cast<unsigned long>(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};
inline Decoded DecodePng(const fs::path& path)
{
    const std::string bytes = ReadBytes(path);
    Decoded decoded;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                            &decoded.width, &decoded.height, &channels, 3);
    if (!pixels)
        return {};
    decoded.rgb.assign(pixels, pixels + size_t(decoded.width) * size_t(decoded.height) * 3);
    stbi_image_free(pixels);
    return decoded;
}

// How a run ended: its exit status (-1 when it did not exit) and what it wrote.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// The staged program, beside the editor.
inline std::string StagedProgram()
{
    return (fs::path(Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath())).parent_path() /
            "../Win32/ResearchRender")
        .lexically_normal()
        .string();
}

// Starts the command (found on PATH when it names no folder) in a process of its own, without
// DISPLAY when asked, its standard output and error into files of the folder; -1 when it cannot.
inline pid_t StartProgram(const std::vector<std::string>& command, const fs::path& folder, bool withoutDisplay = false)
{
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!withoutDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0)
            environment.push_back(*variable);
    environment.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? child : -1;
}

// Runs the command as StartProgram starts it and waits until it ends.
inline Outcome RunProgram(const std::vector<std::string>& command, const fs::path& folder, bool withoutDisplay = false)
{
    const pid_t child = StartProgram(command, folder, withoutDisplay);
    Outcome outcome;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    outcome.out = ReadBytes(folder / "stdout.txt");
    outcome.err = ReadBytes(folder / "stderr.txt");
    return outcome;
}
} // namespace RenderTest
