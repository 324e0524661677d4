// Benchmark helper: freed memory stays in the allocator.
#pragma once

#include <malloc.h>

namespace UlvoTest
{
// Every block comes from the heap and the heap is never given back, so a timed loop reuses
// the pages of its earlier iterations instead of faulting fresh ones in (very slow on these
// machines), which would drown the work being measured. Call first in main.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
}
} // namespace UlvoTest
