// LWO2 object files: reading one into the scene as a new object and writing an object back.
// Everything the scene does not model is kept byte for byte and written back in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modeller/io/byte_sink.h"
#include "modeller/scene/scene.h"

namespace modeller {

enum class Lwo2Status {
    Ok,
    IoError,     // the file cannot be opened or read, or the sink takes no more bytes
    NotLwo2,     // not an IFF FORM of type LWO2 (LWOB and LWO3 are named in the message)
    Corrupt,     // a LWO2 file whose contents are wrong: sizes, counts, indices, strings, ...
    Unwritable,  // the object holds what LWO2 cannot: indices above 0xFFFFFF, 1024 corners, ...
};

struct Lwo2Error {
    Lwo2Status status = Lwo2Status::Ok;
    std::string path;
    uint64_t offset = 0;  // byte offset in the file where the fault was found
    std::string what;
    // "PATH: offset N: WHAT"; "PATH: WHAT" for I/O errors and what cannot be written, which have no offset
    std::string message() const;
};

// Reads a file into the scene as a new object, which becomes the scene's last object. On failure
// the scene is left as it was.
bool readLwo2File(Scene &scene, const std::string &path, uint32_t &object, Lwo2Error &error);
// The same for a file already open (standard input, named `name`), which is left open.
bool readLwo2OpenFile(Scene &scene, int file, const std::string &name, uint32_t &object, Lwo2Error &error);
bool readLwo2(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
              Lwo2Error &error);

// Writes an object. Every size is worked out before its bytes go to the sink, which is written
// from start to end in large pieces; on failure the sink may hold a part of the file. The program
// joins it with an OutputFile, which replaces a file only when the new one is complete.
bool writeLwo2(const Scene &scene, uint32_t object, ByteSink &sink, Lwo2Error &error);

// The same into memory: the bytes of the whole file, or none on failure.
bool writeLwo2(const Scene &scene, uint32_t object, std::vector<uint8_t> &bytes, Lwo2Error &error);

}  // namespace modeller
