// The test build's memory: every block goes through the allocator the tests installed.
#include <cstdlib>

#include "memory.h"
#include "test_allocator.h"

#ifdef _WIN32
#include <malloc.h>
#define TESSIVANE_TEST_EXPORT __declspec(dllexport)
#else
#define TESSIVANE_TEST_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Without an installed allocator the hooks are null and each call falls back to the C heap.
TestAllocator installed{};

}  // namespace

extern "C" TESSIVANE_TEST_EXPORT void tessivaneInstallTestAllocator(const TestAllocator *allocator)
{
    // Blocks must be released through the allocator that gave them, so a switch belongs where none
    // are held. Null restores the C heap.
    installed = allocator ? *allocator : TestAllocator{};
}

namespace tessivane {

void *heapAllocate(size_t bytes)
{
    if (installed.allocate) return installed.allocate(installed.context, bytes, 0);
    return std::malloc(bytes ? bytes : 1);
}

void heapRelease(void *block)
{
    if (installed.release) installed.release(installed.context, block);
    else std::free(block);
}

void *heapAllocateAligned(size_t bytes)
{
    if (installed.allocate) return installed.allocate(installed.context, bytes, 16);
    // aligned_alloc wants a multiple of the alignment: 0 becomes 16 and 17 becomes 32.
    size_t rounded = ((bytes ? bytes : 16) + 15) & ~static_cast<size_t>(15);
#ifdef _WIN32
    return _aligned_malloc(rounded, 16);
#else
    return std::aligned_alloc(16, rounded);
#endif
}

void heapReleaseAligned(void *block)
{
    // One release hook serves plain and aligned blocks alike; the fallback on Windows needs its
    // own call.
    if (installed.release) installed.release(installed.context, block);
#ifdef _WIN32
    else _aligned_free(block);
#else
    else std::free(block);
#endif
}

}  // namespace tessivane
