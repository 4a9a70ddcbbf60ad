// LWO2 object files: reading one into the scene as a new object and writing an object back.
// Everything the scene does not model is kept byte for byte and written back in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modeller/scene/scene.h"

namespace modeller {

enum class Lwo2Status {
    Ok,
    IoError,     // the file cannot be opened, read or written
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

// Where a writer's bytes go, in order; false when they cannot be taken.
struct ByteSink {
    virtual bool write(const uint8_t *data, size_t size) = 0;
    // The same for the first `size` bytes of a writer's own buffer, with `remaining` bytes still to
    // come after them. The sink may keep the buffer and give back in its place another of the same
    // size for the writer to fill: one that writes in the background writes the one while the next
    // is filled. A failure may then be told by a later call or only at the end of the output.
    virtual bool writeBuffer(std::vector<uint8_t> &buffer, size_t size, [[maybe_unused]] uint64_t remaining)
    {
        return write(buffer.data(), size);
    }

protected:
    ~ByteSink() = default;
};

// Writes an object. Every size is worked out before its bytes go to the sink, which is written
// from start to end in large pieces; on failure the sink may hold a part of the file.
bool writeLwo2(const Scene &scene, uint32_t object, ByteSink &sink, Lwo2Error &error);

class OutputFile;

// Writes an object as an OutputFile: a regular file is replaced only when the new one is complete,
// so a failure never leaves a partial file or harms an existing one; a device or a FIFO is written
// to directly. The second form writes into a file opened before, whose error is given.
bool writeLwo2File(const Scene &scene, uint32_t object, const std::string &path, Lwo2Error &error);
bool writeLwo2File(const Scene &scene, uint32_t object, OutputFile &file, Lwo2Error &fileError);
bool writeLwo2(const Scene &scene, uint32_t object, std::vector<uint8_t> &bytes, Lwo2Error &error);

}  // namespace modeller
