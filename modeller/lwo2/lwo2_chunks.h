// The byte level of LWO2 files, shared by the reader and the writer: a bounded big-endian cursor
// over one chunk and the encoding of an index.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/types.h"
#include "modeller/lwo2/lwo2.h"

namespace modeller::lwo2 {

constexpr uint32_t kMaxIndex = 0xFFFFFF;     // the largest value a VX index holds
constexpr uint32_t kLongIndexFrom = 0xFF00;  // VX values from here on take the 4-byte form
constexpr uint32_t kMaxCorners = 1023;       // the 10 count bits of a polygon
constexpr uint16_t kMaxPolygonFlags = 63;    // the 6 flag bits of a polygon

// The chunks the scene models; every other chunk is kept as it stands.
constexpr LWID kForm = lwid("FORM"), kLwo2 = lwid("LWO2"), kTags = lwid("TAGS"), kLayr = lwid("LAYR"),
               kPnts = lwid("PNTS"), kBbox = lwid("BBOX"), kVmpa = lwid("VMPA"), kVmap = lwid("VMAP"),
               kVmad = lwid("VMAD"), kPols = lwid("POLS"), kPtag = lwid("PTAG");

// No map needs more values than this; a larger dimension means the bytes are not what they claim.
constexpr uint32_t kMaxDimension = 64;

// The dimension a known map type has by definition, 0 for types of any dimension. Hosts and
// commands read such maps into buffers of that size, so a file must not claim another.
constexpr uint32_t standardDimension(LWID type)
{
    switch (type) {
    case lwid("WGHT"):
    case lwid("MNVW"):
    case lwid("APSL"): return 1;
    case lwid("TXUV"): return 2;
    case lwid("RGB "):
    case lwid("MORF"):
    case lwid("SPOT"):
    case lwid("NORM"): return 3;
    case lwid("RGBA"): return 4;
    default: return 0;
    }
}

// A map is one type and name throughout a file.
inline std::string mapKey(LWID type, const std::string &name)
{
    return lwidText(type) + name;
}

// Reads one chunk body. Every read checks the bytes that remain first; offsets are file offsets.
struct Cursor {
    std::span<const uint8_t> bytes;  // the whole file
    uint64_t position = 0;
    uint64_t end = 0;

    uint64_t remaining() const { return end - position; }
    bool atEnd() const { return position >= end; }

    // the reads run once per value of a file, so they are plain loads the compiler folds away
    [[gnu::always_inline]] bool u2(uint32_t &value)
    {
        if (remaining() < 2) return false;
        const uint8_t *at = bytes.data() + position;
        value = uint32_t(at[0]) << 8 | at[1];
        position += 2;
        return true;
    }

    [[gnu::always_inline]] bool u4(uint32_t &value)
    {
        if (remaining() < 4) return false;
        uint32_t bits;
        std::memcpy(&bits, bytes.data() + position, sizeof bits);
        value = std::endian::native == std::endian::little ? __builtin_bswap32(bits) : bits;
        position += 4;
        return true;
    }

    // F4 as its bits, so that the value comes back unchanged when written
    [[gnu::always_inline]] bool f4(float &value)
    {
        uint32_t bits;
        if (!u4(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    // count F4 values the caller has checked remain; stored as floats, not bytes, so that the
    // compiler knows the stores leave every index and size of the caller's loop as it was
    [[gnu::always_inline]] void checkedFloats(float *values, uint32_t count)
    {
        const uint8_t *at = bytes.data() + position;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, at + 4 * i, sizeof bits);
            if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap32(bits);
            values[i] = std::bit_cast<float>(bits);
        }
        position += 4 * uint64_t(count);
    }

    [[gnu::always_inline]] bool vx(uint32_t &value)
    {
        if (remaining() < 1) return false;
        if (bytes.data()[position] != 0xFF) return u2(value);
        if (!u4(value)) return false;
        value &= kMaxIndex;
        return true;
    }

    // a VX index the caller has checked that 4 bytes remain for, its longest form
    [[gnu::always_inline]] uint32_t checkedVx()
    {
        const uint8_t *at = bytes.data() + position;
        if (at[0] != 0xFF) {
            position += 2;
            return uint32_t(at[0]) << 8 | at[1];
        }
        position += 4;
        return uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
    }

    // S0: the text up to its NUL, which must lie inside the chunk, then the pad to an even count
    bool s0(std::string &text)
    {
        uint64_t zero = position;
        while (zero < end && bytes[zero] != 0)
            ++zero;
        if (zero == end) return false;
        text.assign(reinterpret_cast<const char *>(bytes.data() + position), zero - position);
        uint64_t length = zero + 1 - position;
        position += length + (length & 1);
        if (position > end) position = end;  // a pad missing at the very end of the chunk
        return true;
    }
};

// A VX index as its 2 or 4 bytes; the count of bytes, 0 when the value does not fit.
[[gnu::always_inline]] inline uint32_t encodeVx(uint32_t value, uint8_t bytes[4])
{
    if (value > kMaxIndex) return 0;
    if (value < kLongIndexFrom) {
        bytes[0] = uint8_t(value >> 8), bytes[1] = uint8_t(value);
        return 2;
    }
    bytes[0] = 0xFF, bytes[1] = uint8_t(value >> 16), bytes[2] = uint8_t(value >> 8), bytes[3] = uint8_t(value);
    return 4;
}

}  // namespace modeller::lwo2
