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

#include <gtest/gtest.h>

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

// An output of a filter: its name, the handle it is stored under and its port class.
struct Output
{
    std::string name, handle, portClass = "Ulvo::FloatPort";
};

// A blueprint of one filter with its outputs, the one named "logged" going into the log filter
// (of the output's port class: "Float.Log" or "Int.Log"), which writes it to the debug channel in
// each run.
inline std::string LoggedOutputGraph(const std::string& type, const std::vector<Output>& outputs,
                                     const std::string& logged)
{
    std::string filterPorts, userData;
    int source = -1;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        filterPorts += "<Port><ID value=\"" + std::to_string(i) + "\" /><ClassName value=\"" + outputs[i].portClass +
                       "\" /><Name value=\"" + outputs[i].name +
                       "\" /><IsSourcePort value=\"1\" /><IsOptional value=\"0\" /></Port>";
        userData += "<" + outputs[i].handle + " PortID=\"" + std::to_string(i) + "\" />";
        if (outputs[i].name == logged)
            source = int(i);
    }
    EXPECT_NE(-1, source) << logged;
    const std::string logClass = source >= 0 ? outputs[size_t(source)].portClass : "Ulvo::FloatPort";
    const std::string log = logClass == "Ulvo::IntPort" ? "Int.Log" : "Float.Log";
    const std::string in = std::to_string(outputs.size());
    return "<?xml version=\"1.0\" ?><root><DiveDedav><Blueprint><Architecture value=\"32\" />"
           "<VersionMajor value=\"0\" /><VersionMinor value=\"4\" /><VersionPatch value=\"3\" /><GUI>"
           "<Zoomfactor value=\"1\" /><ViewOffsetX value=\"0\" /><ViewOffsetY value=\"0\" /></GUI></Blueprint>"
           "<Filter><PortOwnerID value=\"1\" /><Type value=\"" +
           type + "\" /><InScope ScopeID=\"0\" /><Ports>" + filterPorts + "</Ports><UserData>" + userData +
           "</UserData><GUI><x value=\"20\" /><y value=\"20\" /></GUI></Filter><Filter><PortOwnerID value=\"2\" />"
           "<Type value=\"" +
           log + "\" /><InScope ScopeID=\"0\" /><Ports><Port><ID value=\"" + in + "\" /><ClassName value=\"" + logClass +
           "\" /><Name value=\"In\" /><IsSourcePort value=\"0\" />"
           "<IsOptional value=\"0\" /></Port></Ports><UserData><hInput0 PortID=\"" +
           in + "\" /></UserData><GUI><x value=\"300\" /><y value=\"20\" /></GUI></Filter><Edge><Source PortID=\"" +
           std::to_string(source) + "\" /><Destination PortID=\"" + in + "\" /></Edge></DiveDedav></root>";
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
inline pid_t StartProgram(const std::vector<std::string>& command, const fs::path& folder,
                          bool withoutDisplay = false)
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
