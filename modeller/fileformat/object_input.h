// The bytes of an object file to read: its first bytes tell its format, which checks them against
// the file's size before anything else is read; then mapped into memory where the system allows
// it, or read in one piece, never past what the format's start says the file holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modeller/fileformat/object_file_error.h"
#include "modeller/fileformat/object_format.h"

namespace modeller {

class ObjectInput {
public:
    ObjectInput() = default;
    ObjectInput(const ObjectInput &) = delete;
    ObjectInput &operator=(const ObjectInput &) = delete;
    ~ObjectInput();

    // Opens the file and reads it as the one of `formats` its first bytes tell (formatToRead). False
    // with the error set (the system's reason for a file that cannot be opened or read).
    bool open(const std::string &path, std::span<const ObjectFormat> formats, ObjectFileError &error);
    // The same for a file already open (standard input), which is left open.
    bool read(int file, std::span<const ObjectFormat> formats, ObjectFileError &error);
    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    // The format the first bytes told, once opened or read.
    const ObjectFormat &format() const { return *format_; }
    // The bytes before `offset` are read for good: a mapping gives their memory back, so that a
    // large file does not stay in memory beside the scene read from it.
    void consumed(uint64_t offset);
    // The same for the bytes in [from, to) alone, as one of several readers of parts of the file at
    // once: only the pages wholly inside are given back, and a page given back that is read again
    // comes back from the file.
    void consumedPart(uint64_t from, uint64_t to) const;
    // False with the error set when the file shrank under its mapping while it was read: the bytes
    // past its new end read as zeros, and what was read from them is not the file's.
    bool stayedWhole(ObjectFileError &error) const;

private:
    bool shrank() const;
    bool readStream(int file, std::span<const uint8_t> start, ObjectFileError &error);

    const ObjectFormat *format_ = nullptr;
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    size_t released_ = 0;
    int watched_ = -1;  // the mapping's slot among those a bus error is told in

    std::vector<uint8_t> read_;  // the bytes, when they could not be mapped
};

}  // namespace modeller
