// Test helper: a file of the sample content staged beside the test programs.
#pragma once

#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <filesystem>
#include <string>

namespace UlvoTest
{
// The staged tree's Content/Samples/ file of that name (test programs run two levels below
// the engine root).
inline std::wstring SamplePath(const std::wstring& name)
{
    const std::wstring program = Ulvo::Platform::GetProgramPath();
    return program.substr(0, program.find_last_of(L'/')) + L"/../../Content/Samples/" + name;
}

// A copy of the staged Content/Samples/ folder, its configurations and images included, made as
// "Content/Samples" in the folder given (a test's own temporary one), beside links to the staged
// Content/'s other folders, so that names relative to the samples' folder ("effects.tga",
// "../kestrune/...") resolve in the copy as in the staged tree. A test that saves a sample beside
// its files saves into this copy, which no other test sees. The copy's path.
inline std::filesystem::path CopyOfSamples(const std::filesystem::path& folder)
{
    const std::filesystem::path staged = Ulvo::Platform::PathFromWide(SamplePath(L"..")).lexically_normal();
    const std::filesystem::path content = folder / "Content";
    std::filesystem::create_directories(content);
    for (const auto& entry : std::filesystem::directory_iterator(staged))
        if (entry.path().filename() != "Samples")
            std::filesystem::create_symlink(entry.path(), content / entry.path().filename());
    std::filesystem::copy(staged / "Samples", content / "Samples", std::filesystem::copy_options::recursive);
    return content / "Samples";
}
} // namespace UlvoTest
