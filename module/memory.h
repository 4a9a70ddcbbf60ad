// Where the module's memory comes from. Every block is taken here and given back here, so that a
// test build can count the blocks and make any one of them fail.
#pragma once

#include <cstddef>

namespace tessivane {

// Null when the memory cannot be had.
void *heapAllocate(size_t bytes);
void heapRelease(void *block);

// 16-byte aligned blocks, released with heapReleaseAligned.
void *heapAllocateAligned(size_t bytes);
void heapReleaseAligned(void *block);

}  // namespace tessivane
