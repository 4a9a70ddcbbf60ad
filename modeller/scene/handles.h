// How the scene numbers the handles the module sees: encodings of element indices, so that a
// handle turns into its index and back in a few instructions.
#pragma once

#include <cstdint>

#include "modeller/scene/element_index.h"

namespace modeller {

// By default in storage order, as a real host's pointers would be; the scrambled order exists so
// that tests can show no code relies on the order of handles.
enum class HandleOrder { Storage, Scrambled };

namespace handles {

// Handles carry a domain bit so that a point handle is never taken for a polygon handle, and the
// low four bits clear, as aligned pointers would be. Scrambled handles permute the index by a
// multiplication modulo 2^40, which is invertible, so decoding stays constant time.
constexpr uint64_t kIndexBits = 40;
constexpr uint64_t kIndexMask = (uint64_t(1) << kIndexBits) - 1;
constexpr uint64_t kPointDomain = uint64_t(1) << 44;
constexpr uint64_t kPolygonDomain = uint64_t(1) << 45;
constexpr uint64_t kScramble = 0x9E3779B97Full;  // odd

constexpr uint64_t inverseModulo40(uint64_t odd)
{
    // Newton's iteration for the inverse modulo a power of two
    uint64_t inverse = odd;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - odd * inverse;
    return inverse & kIndexMask;
}
constexpr uint64_t kUnscramble = inverseModulo40(kScramble);
static_assert(((kScramble * kUnscramble) & kIndexMask) == 1);

inline uint64_t encode(HandleOrder order, uint64_t domain, uint32_t index)
{
    uint64_t value = order == HandleOrder::Scrambled ? (uint64_t(index) * kScramble) & kIndexMask : index;
    return (domain | value) << 4;
}

inline uint32_t decode(HandleOrder order, uint64_t domain, uint64_t handle, uint32_t count)
{
    if (handle & 0xF) return kNone;
    handle >>= 4;
    if ((handle & ~kIndexMask) != domain) return kNone;
    uint64_t value = handle & kIndexMask;
    if (order == HandleOrder::Scrambled) value = (value * kUnscramble) & kIndexMask;
    return value < count ? static_cast<uint32_t>(value) : kNone;
}

}  // namespace handles

}  // namespace modeller
