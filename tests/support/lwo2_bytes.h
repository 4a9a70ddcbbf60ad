// LWO2 files made byte by byte for the tests: fields big-endian as the format stores them, chunks
// with their sizes filled in and their pad, and the FORM around them. A test that needs a malformed
// file writes the wrong field itself (a size that lies, a chunk without its pad); nothing here
// checks what it is given. The same file's chunks can be walked again, to see what a writer made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support::lwo2bytes {

// Bytes appended in the format's encodings; each call returns the builder, so that a chunk body
// reads as one expression.
struct Bytes {
    std::vector<uint8_t> bytes;

    Bytes &raw(std::initializer_list<uint8_t> list);
    Bytes &raw(std::span<const uint8_t> data);
    Bytes &u2(uint32_t value);
    Bytes &u4(uint32_t value);
    Bytes &f4(float value);
    // a four-letter code
    Bytes &id(const char *code);
    // an index of the variable-length kind: two bytes below 0xFF00, else four with 0xFF first
    Bytes &vx(uint32_t value);
    // text with its terminating zero, padded to an even length
    Bytes &s0(std::string_view text);
    // the chunk's id, its body's size, the body and a pad byte after an odd body unless `pad` is off
    Bytes &chunk(const char *code, const Bytes &body, bool pad = true);
};

// One chunk on its own: id, size, body, pad.
std::vector<uint8_t> chunk(const char *code, const Bytes &body, bool pad = true);

// Writes `size` over the size field of the FORM or chunk header that starts at `header`, to make a
// file whose sizes lie.
void setSize(std::vector<uint8_t> &file, size_t header, uint32_t size);

// The twelve bytes that open a file: FORM, the size given, the form's type.
std::vector<uint8_t> formHeader(uint32_t size, const char *type = "LWO2");

// A whole file: the chunks in their order behind a FORM header whose size counts them.
std::vector<uint8_t> form(const std::vector<std::vector<uint8_t>> &parts, const char *type = "LWO2");

// A chunk of a file as it stands there: its id and its body.
struct ChunkView {
    uint32_t id;
    std::span<const uint8_t> body;
    std::string idText() const;
};

// The chunks of a file in order, up to the end of its FORM or of the bytes, whichever comes
// first; a chunk that runs past that end is not listed.
std::vector<ChunkView> chunks(std::span<const uint8_t> file);
std::vector<ChunkView> chunks(std::string_view file);

}  // namespace support::lwo2bytes
