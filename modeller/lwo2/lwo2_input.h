// The bytes of an LWO2 file to read: checked for an IFF FORM of a size a file can have before
// anything else is read, then mapped into memory where the system allows it, or read in one
// piece, never past what the FORM holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modeller/lwo2/lwo2.h"

namespace modeller {

// Checks the 12 bytes of a FORM header (fewer when the file is shorter) against the length of the
// file; false with the error set when no LWO2 file can start so.
bool checkFormHeader(std::span<const uint8_t> header, uint64_t length, Lwo2Error &error);

class Lwo2Input {
public:
    Lwo2Input() = default;
    Lwo2Input(const Lwo2Input &) = delete;
    Lwo2Input &operator=(const Lwo2Input &) = delete;
    ~Lwo2Input();

    // False with the error set (the system's reason for a file that cannot be opened or read).
    bool open(const std::string &path, Lwo2Error &error);
    // The same for a file already open (standard input), which is left open.
    bool read(int file, Lwo2Error &error);
    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    // The bytes before `offset` are read for good: a mapping gives their memory back, so that a
    // large file does not stay in memory beside the scene read from it.
    void consumed(uint64_t offset);
    // The same for the bytes in [from, to) alone, as one of several readers of parts of the file at
    // once: only the pages wholly inside are given back, and a page given back that is read again
    // comes back from the file.
    void consumedPart(uint64_t from, uint64_t to) const;
    // Whether the file shrank under its mapping while it was read: the bytes past its new end
    // read as zeros, and what was read from them is not the file's.
    bool shrank() const;

private:
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    size_t released_ = 0;
    int watched_ = -1;           // the mapping's slot among those a bus error is told in

    std::vector<uint8_t> read_;  // the bytes, when they could not be mapped
};

}  // namespace modeller
