// The replacements of the global operator new and delete that count a test program's allocations
// (see AllocationCounter.h).
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace UlvoTest
{
namespace Detail
{
std::size_t g_uiAllocations = 0;
std::size_t g_uiAllocatedBytes = 0;
} // namespace Detail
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

// The library's nothrow forms (a stable sort's buffer) count too, and go back to the same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
