// Test helper: a file of the sample content staged beside the test programs.
#pragma once

#include "Platform/Process.h"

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
} // namespace UlvoTest
