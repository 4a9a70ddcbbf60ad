/*
 * Builds numbers from single bytes, high byte first, so the output does not depend on the
 * machine's byte order. Bodies become chunks and form joins these behind a header. The chunks
 * function walks such a file again and returns views into the caller's bytes, which must outlive
 * them.
 */
#include "support/lwo2_bytes.h"

#include <algorithm>
#include <bit>

namespace support::lwo2bytes {

Bytes &Bytes::raw(std::initializer_list<uint8_t> list)
{
    bytes.insert(bytes.end(), list);
    return *this;
}

Bytes &Bytes::raw(std::span<const uint8_t> data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

Bytes &Bytes::u2(uint32_t value)
{
    return raw({uint8_t(value >> 8), uint8_t(value)});
}

Bytes &Bytes::u4(uint32_t value)
{
    return u2(value >> 16).u2(value & 0xFFFF);
}

Bytes &Bytes::f4(float value)
{
    return u4(std::bit_cast<uint32_t>(value));
}

Bytes &Bytes::id(const char *code)
{
    return raw({uint8_t(code[0]), uint8_t(code[1]), uint8_t(code[2]), uint8_t(code[3])});
}

Bytes &Bytes::vx(uint32_t value)
{
    // A first byte of 0xFF marks the long form, so 0xFEFF is written as FE FF but 0xFF00 as FF 00
    // FF 00. The value must fit in 24 bits.
    return value < 0xFF00 ? u2(value) : u4(0xFF000000 | value);
}

Bytes &Bytes::s0(std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    // "off" and its zero make four bytes and need no more; "W" makes two; an empty text gets two
    // zeros.
    if (text.size() % 2 == 0) bytes.push_back(0);
    return *this;
}

Bytes &Bytes::chunk(const char *code, const Bytes &body, bool pad)
{
    id(code).u4(uint32_t(body.bytes.size())).raw(body.bytes);
    // The pad byte is not counted in the size written above.
    if (pad && body.bytes.size() % 2) bytes.push_back(0);
    return *this;
}

std::vector<uint8_t> chunk(const char *code, const Bytes &body, bool pad)
{
    return Bytes().chunk(code, body, pad).bytes;
}

void setSize(std::vector<uint8_t> &file, size_t header, uint32_t size)
{
    // The size follows the four bytes of the id, so the file must hold at least header + 8 bytes.
    for (size_t i = 0; i < 4; ++i)
        file[header + 4 + i] = uint8_t(size >> (24 - 8 * i));
}

std::vector<uint8_t> formHeader(uint32_t size, const char *type)
{
    return Bytes().id("FORM").u4(size).id(type).bytes;
}

std::vector<uint8_t> form(const std::vector<std::vector<uint8_t>> &parts, const char *type)
{
    // Starts at 4 because a FORM's size counts its type but not the eight bytes before it.
    size_t size = 4;
    for (const std::vector<uint8_t> &part : parts)
        size += part.size();
    Bytes file{formHeader(uint32_t(size), type)};
    for (const std::vector<uint8_t> &part : parts)
        file.raw(part);
    return file.bytes;
}

std::string ChunkView::idText() const
{
    return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

std::vector<ChunkView> chunks(std::span<const uint8_t> file)
{
    auto u4 = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    };
    std::vector<ChunkView> found;
    if (file.size() < 12) return found;
    // Reckoned in 64 bits, so a size near 0xFFFFFFFF does not wrap round to a small end.
    const uint64_t end = std::min<uint64_t>(file.size(), 8 + uint64_t(u4(4)));
    for (uint64_t at = 12; at + 8 <= end;) {
        const uint32_t size = u4(at + 4);
        if (at + 8 + size > end) break;
        found.push_back({u4(at), file.subspan(at + 8, size)});
        // A body of 5 bytes moves on by 14: header 8, body 5, pad 1.
        at += 8 + size + (size & 1);
    }
    return found;
}

std::vector<ChunkView> chunks(std::string_view file)
{
    return chunks(std::span(reinterpret_cast<const uint8_t *>(file.data()), file.size()));
}

}  // namespace support::lwo2bytes
