// The two outputs the LWO2 writer's passes go to: a counter that takes the size of every chunk, and
// the bytes themselves, buffered into large writes to a sink. The writer's code is the same for
// both where the bytes are few; the stretches of values that make up a file's bulk are counted
// from their counts and written by tight loops straight into the buffer, and the writing pass
// checks that every chunk comes to the size the counter found.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modeller/io/byte_sink.h"
#include "modeller/lwo2/lwo2_chunks.h"

namespace modeller::lwo2 {

constexpr uint32_t vxSize(uint32_t value)
{
    return value < kLongIndexFrom ? 2 : 4;
}

// The first pass: counts bytes and takes the size of every chunk.
struct Measure {
    static constexpr bool kCounts = true;
    uint64_t size = 0;
    std::vector<uint32_t> chunkSizes;  // in the order the chunks are written
    std::vector<size_t> open;

    void u2(uint32_t) { size += 2; }
    void u4(uint32_t) { size += 4; }
    void f4(float) { size += 4; }
    void floats(const float *, uint32_t count) { size += 4 * uint64_t(count); }
    void vx(uint32_t value) { size += vxSize(value); }
    void raw(const uint8_t *, size_t count) { size += count; }
    void add(uint64_t count) { size += count; }
    void s0(const std::string &text) { size += (text.size() + 2) & ~size_t(1); }
    // a chunk body's size is known when it closes; the slot is filled in then
    void begin(LWID)
    {
        open.push_back(chunkSizes.size());
        chunkSizes.push_back(0);
        size += 8;
    }
    bool end(uint64_t bodyStart)
    {
        uint64_t body = size - bodyStart;
        if (body > 0xFFFFFFFFu) return false;
        chunkSizes[open.back()] = static_cast<uint32_t>(body);
        open.pop_back();
        size += body & 1;
        return true;
    }
    uint64_t position() const { return size; }
    bool ok() const { return true; }
};

// The second pass: the bytes, through a buffer that goes to the sink in large writes; the sink may
// give another buffer back for each it takes.
struct Emit {
    static constexpr bool kCounts = false;
    ByteSink &sink;
    const std::vector<uint32_t> &chunkSizes;
    uint64_t size;  // of the whole output, as the counting pass found
    size_t nextChunk = 0;
    std::vector<uint32_t> open = {};  // the sizes of the chunks begun and not ended
    static constexpr size_t kBufferSize = size_t(1) << 20;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferSize);
    size_t used = 0;
    uint64_t written = 0;
    bool failed = false;

    void flush()
    {
        if (!failed && used > 0 && !sink.writeBuffer(buffer, used, size - position())) failed = true;
        written += used;
        used = 0;
    }
    [[gnu::always_inline]] uint8_t *room(size_t count)
    {
        uint8_t *at = reserve(count);
        used += count;
        return at;
    }
    [[gnu::always_inline]] static void put4(uint8_t *at, uint32_t value)
    {
        uint32_t bytes = std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
        std::memcpy(at, &bytes, sizeof bytes);
    }

    // A stretch of values is written through a pointer into the buffer: `reserve` makes room for at
    // most `count` bytes and gives where they go, `commit` takes the bytes up to where the stretch
    // ended. Between the two nothing is checked per value.
    [[gnu::always_inline]] uint8_t *reserve(size_t count)
    {
        if (buffer.size() - used < count) flush();
        return buffer.data() + used;
    }
    [[gnu::always_inline]] void commit(uint8_t *end) { used = static_cast<size_t>(end - buffer.data()); }
    // an index the counting pass found within kMaxIndex
    [[gnu::always_inline]] static uint8_t *putVx(uint8_t *at, uint32_t value) { return at + encodeVx(value, at); }
    [[gnu::always_inline]] static uint8_t *putU2(uint8_t *at, uint32_t value)
    {
        at[0] = uint8_t(value >> 8), at[1] = uint8_t(value);
        return at + 2;
    }
    [[gnu::always_inline]] static uint8_t *putFloats(uint8_t *at, const float *values, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            put4(at + 4 * i, bits);
        }
        return at + 4 * size_t(count);
    }
    [[gnu::always_inline]] void u2(uint32_t value) { putU2(room(2), value); }
    void u4(uint32_t value) { put4(room(4), value); }
    void f4(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u4(bits);
    }
    [[gnu::always_inline]] void floats(const float *values, uint32_t count)
    {
        putFloats(room(4 * size_t(count)), values, count);
    }
    [[gnu::always_inline]] void vx(uint32_t value) { commit(putVx(reserve(4), value)); }
    void raw(const uint8_t *data, size_t count)
    {
        if (count == 0) return;  // an empty vector's data may be null
        if (count > buffer.size()) {
            flush();
            if (!failed && !sink.write(data, count)) failed = true;
            written += count;
            return;
        }
        std::memcpy(room(count), data, count);
    }
    void s0(const std::string &text)
    {
        raw(reinterpret_cast<const uint8_t *>(text.data()), text.size());
        size_t zeros = 2 - (text.size() & 1);
        std::memset(room(zeros), 0, zeros);
    }
    void begin(LWID id)
    {
        u4(id);
        open.push_back(chunkSizes[nextChunk++]);
        u4(open.back());
    }
    bool end(uint64_t bodyStart)
    {
        // what the counting pass found from counts, this pass wrote value by value
        assert(position() - bodyStart == open.back());
        open.pop_back();
        if ((position() - bodyStart) & 1) *room(1) = 0;
        return true;
    }
    uint64_t position() const { return written + used; }
    bool ok() const { return !failed; }
};

}  // namespace modeller::lwo2
