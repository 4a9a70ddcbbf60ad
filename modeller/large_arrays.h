// Room for the scene's large arrays. A reference-sized mesh fills hundreds of megabytes of fresh
// memory, and taking it a 4 KiB page per fault costs as much as decoding it; where the system
// offers huge pages on request, an array of several of them is asked to take them, so that it
// faults in 2 MiB at a time.
#pragma once

#include <cstddef>
#include <vector>

namespace modeller {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes); a hint only.
void adviseHugePages(const void *data, size_t bytes);

// Reserves room for `capacity` elements and gives a large reservation huge pages before it is
// first touched.
template <typename T> void reserveLarge(std::vector<T> &list, size_t capacity)
{
    if (capacity <= list.capacity()) return;
    list.reserve(capacity);
    adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

}  // namespace modeller
