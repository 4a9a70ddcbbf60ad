// The handles a scan collects, into room the command took beforehand.
#pragma once

#include <cstdint>

namespace tessivane {

// The handles a scan collected, in the order it delivered them. The capacity is the host's count
// taken before the scan; an element past it is not stored but noted in overflow.
template <class Handle> struct ElementList {
    Handle *ids;
    int32_t capacity;
    int32_t count;
    bool overflow;

    void append(Handle id)
    {
        if (count < capacity) ids[count++] = id;
        else overflow = true;
    }
};

}  // namespace tessivane
