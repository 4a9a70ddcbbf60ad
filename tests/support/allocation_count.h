// The bytes this test program has asked of operator new, counted by its replacement: the total
// over a piece of work shows how often that work moved its lists, which no time would show as
// surely on a shared machine. Counted outside Windows, where the cost tests run; there it is 0.
#pragma once

#include <cstdint>

namespace support {

uint64_t bytesAllocated();

}  // namespace support
