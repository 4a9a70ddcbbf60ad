// The shipped module's memory: the C heap.
#include <cstdlib>

#include "memory.h"
#include "memory/huge_pages.h"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace tessivane {

// A command's tables for a large mesh are blocks of tens of megabytes, fresh on every run: they
// ask for huge pages before they are first touched.
void *heapAllocate(size_t bytes)
{
    void *block = std::malloc(bytes ? bytes : 1);
    if (block) memory::adviseHugePages(block, bytes);
    return block;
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
    void *block = _aligned_malloc(rounded ? rounded : 16, 16);
#else
    void *block = std::aligned_alloc(16, rounded ? rounded : 16);
#endif
    if (block) memory::adviseHugePages(block, rounded);
    return block;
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
