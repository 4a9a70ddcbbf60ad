// What an object file format gives the modeller: one record of plain functions, a row of the table
// of formats (modeller/formats), so that the program, the page and the scripts read and write
// objects without naming a format. A format is a layer of its own that fills one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modeller/fileformat/object_file_error.h"
#include "modeller/fileformat/object_surfaces.h"
#include "modeller/io/byte_sink.h"
#include "modeller/scene/scene.h"

namespace modeller {

class ObjectInput;

// How many first bytes of a file tell its format and bound it: an IFF FORM header.
constexpr size_t kStartBytes = 12;

struct ObjectFormat {
    const char *name;       // as its kept data (KeptByFormat::format) names it
    const char *extension;  // of the files it writes, ".lwo": an output so named is written in it

    // Whether a file that starts with these bytes is one of the format's (`start`: the file's first
    // kStartBytes, fewer when it is shorter).
    bool (*recognises)(std::span<const uint8_t> start);
    // The start against the length of the file, before the rest is read: false with the error set
    // when no file of the format can start so and be that long.
    bool (*checkStart)(std::span<const uint8_t> start, uint64_t length, ObjectFileError &error);
    // The length a whole start gives its file, which bounds the read of a pipe or a device.
    uint64_t (*declaredLength)(std::span<const uint8_t> start);
    const char *bytesPastDeclaredLength;  // what such an input that goes on past that length is told

    // Reads the bytes into the scene as a new object, the scene's last. On failure the scene is left
    // as it was. `input` holds the bytes when they are a file's (null otherwise): it is told how far
    // they are read and whether the file shrank under them. What the scene does not model the
    // format keeps in the object's KeptByFormat, to write the file back as it was.
    bool (*read)(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
                 ObjectFileError &error, ObjectInput *input);
    // Writes an object, from start to end; on failure the sink may hold a part of the file. What the
    // format cannot hold fails with ObjectFileStatus::Unwritable before any byte goes to the sink.
    bool (*write)(const Scene &scene, uint32_t object, ByteSink &sink, ObjectFileError &error);
    // The surfaces and images of an object, from what the format kept of its file.
    ObjectSurfaces (*surfaces)(const Object &object);
};

// The format that reads a file starting with these bytes: the first of `formats` to recognise
// them, and the first of all when none does, whose check then tells what the bytes are not.
const ObjectFormat &formatToRead(std::span<const ObjectFormat> formats, std::span<const uint8_t> start);

// The format an object is written in and its surfaces are read by: the one whose data it keeps,
// the first of `formats` for an object built in code.
const ObjectFormat &formatOf(std::span<const ObjectFormat> formats, const Object &object);

// The format an object is written in to an output of this name: its own (formatOf) when the name
// has its extension, else the first whose extension the name has (in any case), else its own, as
// for a name of no format's extension or none (standard output, bytes in memory).
const ObjectFormat &formatToWrite(std::span<const ObjectFormat> formats, const Object &object,
                                  std::string_view outputName);

}  // namespace modeller
