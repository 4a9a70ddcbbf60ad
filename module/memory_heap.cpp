// The shipped module's memory: the C heap.
#include <cstdlib>

#include "memory.h"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace tessivane {

void *heapAllocate(size_t bytes)
{
    return std::malloc(bytes ? bytes : 1);
}

void heapRelease(void *block)
{
    std::free(block);
}

void *heapAllocateAligned(size_t bytes)
{
    // aligned_alloc wants a multiple of the alignment
    size_t rounded = (bytes + 15) & ~static_cast<size_t>(15);
    if (rounded < bytes) return nullptr;
#ifdef _WIN32
    return _aligned_malloc(rounded ? rounded : 16, 16);
#else
    return std::aligned_alloc(16, rounded ? rounded : 16);
#endif
}

void heapReleaseAligned(void *block)
{
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}

}  // namespace tessivane
