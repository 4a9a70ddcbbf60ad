// Where the module's memory comes from. Every block is taken here and given back here, so that a
// test build can count the blocks and make any one of them fail.
#pragma once

#include <cstddef>
#include <cstring>

namespace tessivane {

// Null when the memory cannot be had.
void *heapAllocate(size_t bytes);
void heapRelease(void *block);

// 16-byte aligned blocks, released with heapReleaseAligned.
void *heapAllocateAligned(size_t bytes);
void heapReleaseAligned(void *block);

// The text copied into a block of its own, released with heapRelease; null when the memory cannot
// be had.
inline char *heapCopyText(const char *text)
{
    size_t bytes = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(heapAllocate(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace tessivane
