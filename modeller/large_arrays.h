// Room for the scene's large arrays. A reference-sized mesh fills hundreds of megabytes of fresh
// memory, and taking it a 4 KiB page per fault costs as much as decoding it; where the system
// offers huge pages on request, an array of several of them is asked to take them, so that it
// faults in 2 MiB at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace modeller {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes); a hint only.
void adviseHugePages(const void *data, size_t bytes);

// Reserves room for `capacity` elements and gives a large reservation huge pages before it is
// first touched.
template <typename T, typename Allocator> void reserveLarge(std::vector<T, Allocator> &list, size_t capacity)
{
    if (capacity <= list.capacity()) return;
    list.reserve(capacity);
    adviseHugePages(list.data(), list.capacity() * sizeof(T));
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
