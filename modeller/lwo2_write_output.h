// The two outputs the LWO2 writer's passes go to: a counter that takes the size of every chunk, and
// the bytes themselves, buffered into large writes to a sink. The writer's code is the same for
// both, so the sizes the first finds are the sizes the second writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lwo2.h"
#include "lwo2_chunks.h"

namespace modeller::lwo2 {

// The first pass: counts bytes and takes the size of every chunk.
struct Measure {
    uint64_t size = 0;
    std::vector<uint32_t> chunkSizes;  // in the order the chunks are written
    std::vector<size_t> open;

    void u2(uint32_t) { size += 2; }
    void u4(uint32_t) { size += 4; }
    void f4(float) { size += 4; }
    void floats(const float *, uint32_t count) { size += 4 * uint64_t(count); }
    void vx(uint32_t value) { size += value < kLongIndexFrom ? 2 : 4; }
    void raw(const uint8_t *, size_t count) { size += count; }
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

// The second pass: the bytes, through a buffer that goes to the sink in large writes.
struct Emit {
    ByteSink &sink;
    const std::vector<uint32_t> &chunkSizes;
    size_t nextChunk = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(size_t(1) << 20);
    size_t used = 0;
    uint64_t written = 0;
    bool failed = false;

    void flush()
    {
        if (!failed && used > 0 && !sink.write(buffer.data(), used)) failed = true;
        written += used;
        used = 0;
    }
    [[gnu::always_inline]] uint8_t *room(size_t count)
    {
        if (buffer.size() - used < count) flush();
        uint8_t *at = buffer.data() + used;
        used += count;
        return at;
    }
    [[gnu::always_inline]] static void put4(uint8_t *at, uint32_t value)
    {
        at[0] = uint8_t(value >> 24), at[1] = uint8_t(value >> 16), at[2] = uint8_t(value >> 8), at[3] = uint8_t(value);
    }
    [[gnu::always_inline]] void u2(uint32_t value)
    {
        uint8_t *at = room(2);
        at[0] = uint8_t(value >> 8), at[1] = uint8_t(value);
    }
    void u4(uint32_t value) { put4(room(4), value); }
    void f4(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u4(bits);
    }
    [[gnu::always_inline]] void floats(const float *values, uint32_t count)
    {
        uint8_t *at = room(4 * size_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            put4(at + 4 * i, bits);
        }
    }
    [[gnu::always_inline]] void vx(uint32_t value)
    {
        uint8_t bytes[4];
        uint32_t count = encodeVx(value, bytes);
        uint8_t *at = room(count);
        for (uint32_t i = 0; i < count; ++i)
            at[i] = bytes[i];
    }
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
        u4(chunkSizes[nextChunk++]);
    }
    bool end(uint64_t bodyStart)
    {
        if ((position() - bodyStart) & 1) *room(1) = 0;
        return true;
    }
    uint64_t position() const { return written + used; }
    bool ok() const { return !failed; }
};

}  // namespace modeller::lwo2
