// Scope-owned memory for one activation: every block taken from an Arena is released when the
// Arena goes out of scope, last block first, so an early return leaks nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory.h"

namespace tessivane {

class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena() { releaseAll(); }

    // Room for count elements of T, or null when the size overflows, memory runs out or the arena
    // is full. Zero elements still give a block, so null always means failure.
    template <class T> T *allocate(size_t count) { return static_cast<T *>(take(count, sizeof(T), false)); }
    template <class T> T *allocateAligned(size_t count) { return static_cast<T *>(take(count, sizeof(T), true)); }

    // Takes ownership of a block from heapAllocate; false (and the block released) when full.
    bool adopt(void *block)
    {
        if (!block) return true;
        if (used == kMaxBlocks) {
            heapRelease(block);
            return false;
        }
        blocks[used++] = {block, false};
        return true;
    }

    // Releases every block now, last first.
    void releaseAll()
    {
        while (used > 0) {
            Block &block = blocks[--used];
            if (block.aligned) heapReleaseAligned(block.memory);
            else heapRelease(block.memory);
        }
    }

private:
    static constexpr size_t kMaxBlocks = 16;

    struct Block {
        void *memory;
        bool aligned;
    };

    void *take(size_t count, size_t size, bool aligned)
    {
        if (used == kMaxBlocks) return nullptr;
        if (size != 0 && count > SIZE_MAX / size) return nullptr;
        size_t bytes = count * size;
        void *memory = aligned ? heapAllocateAligned(bytes) : heapAllocate(bytes);
        if (!memory) return nullptr;
        blocks[used++] = {memory, aligned};
        return memory;
    }

    Block blocks[kMaxBlocks] = {};
    size_t used = 0;
};

}  // namespace tessivane
