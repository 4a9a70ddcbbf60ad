// How reading or writing an object file ended, in whichever format: one record for every format,
// so that the program, the page and the scripts tell a file's fault the same way.
#pragma once

#include <cstdint>
#include <string>

namespace modeller {

enum class ObjectFileStatus {
    Ok,
    IoError,       // the file cannot be opened or read, or the sink takes no more bytes
    Unrecognised,  // not a file of the format (an older or newer relative is named in the message)
    Corrupt,       // a file of the format whose contents are wrong: sizes, counts, indices, strings, ...
    Unwritable,    // the object holds what the format cannot: for LWO2, indices above 0xFFFFFF, 1024 corners, ...
};

struct ObjectFileError {
    ObjectFileStatus status = ObjectFileStatus::Ok;
    std::string path;
    uint64_t offset = 0;  // byte offset in the file where the fault was found
    std::string what;
    // "PATH: offset N: WHAT"; "PATH: WHAT" for I/O errors and what cannot be written, which have no offset
    std::string message() const;
};

// Ends a check that failed: the error says what and where. False, for the check to return.
inline bool fail(ObjectFileError &error, ObjectFileStatus status, uint64_t offset, std::string what)
{
    error.status = status;
    error.offset = offset;
    error.what = std::move(what);
    return false;
}

}  // namespace modeller
