// Counts the calls of the global operator new in a test program, and the bytes they ask for,
// those made by its shared libraries and plug-ins included (the program's definitions replace
// the library's for them all).
// Include it in exactly one source file of a program: it defines the replacements.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace UlvoTest
{
namespace Detail
{
inline std::size_t g_uiAllocations = 0;
inline std::size_t g_uiAllocatedBytes = 0;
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

void* operator new(std::size_t size)
{
    ++UlvoTest::Detail::g_uiAllocations;
    UlvoTest::Detail::g_uiAllocatedBytes += size;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// Not inlined, so that the compiler never sees free() meet a pointer from operator new.
__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
