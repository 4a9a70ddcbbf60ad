/*
 * Outside Windows, replaces the global operator new and delete and adds each requested size to a
 * running total. Deleting does not lower it, so work is measured as the difference between two
 * readings.
 */
#include "allocation_count.h"

#ifndef _WIN32
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocated{0};

void *allocate(std::size_t size)
{
    allocated.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void *block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace

// the runtime's array, nothrow and sized forms call these
void *operator new(std::size_t size)
{
    return allocate(size);
}
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

uint64_t support::bytesAllocated()
{
    return allocated.load(std::memory_order_relaxed);
}
#else
uint64_t support::bytesAllocated()
{
    return 0;
}
#endif
