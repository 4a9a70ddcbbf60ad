// Room for the scene's large arrays: reserved with huge pages where the system gives them, and
// left unset where every element is written before it is read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "memory/huge_pages.h"

namespace modeller {

// Reserves room for `capacity` elements and gives a large reservation huge pages before it is
// first touched. A list that has room already and needs more takes at least half as much again,
// so that a list grown a chunk of the file at a time is moved a few times, not at every chunk.
template <typename T, typename Allocator> void reserveLarge(std::vector<T, Allocator> &list, size_t capacity)
{
    if (capacity <= list.capacity()) return;
    list.reserve(std::max(capacity, list.capacity() + list.capacity() / 2));
    memory::adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

// An allocator whose vectors leave fresh elements of a plain type as the system hands them over,
// for arrays whose every element is written before it is read: resizing one then costs no pass
// over its memory, and a page is first touched by the value stored in it.
template <typename T> struct UninitializedAllocator : std::allocator<T> {
    template <typename U> void construct(U *place) noexcept { ::new (static_cast<void *>(place)) U; }
    template <typename U, typename... Arguments> void construct(U *place, Arguments &&...arguments)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

}  // namespace modeller
