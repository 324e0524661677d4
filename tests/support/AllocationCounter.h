// Counts the calls of the global operator new in a test program, and the bytes they ask for,
// those made by its shared libraries and plug-ins included (the program's definitions replace
// the library's for them all). The replacements are in AllocationCounter.cpp: a program whose
// tests read the counts links UlvoAllocationCounter.
#pragma once

#include <cstddef>

namespace UlvoTest
{
namespace Detail
{
extern std::size_t g_uiAllocations;
extern std::size_t g_uiAllocatedBytes;
} // namespace Detail

// How many times operator new (of any form that allocates) has run in the program so far.
inline std::size_t AllocationCount()
{
    return Detail::g_uiAllocations;
}

// How many bytes those calls have asked for in all.
inline std::size_t AllocatedBytes()
{
    return Detail::g_uiAllocatedBytes;
}
} // namespace UlvoTest
