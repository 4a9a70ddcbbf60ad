// The object file formats the modeller reads and writes, behind one seam: the program, the page
// and the scripts read and write objects through these calls alone, and none of them names a
// format. A format is a layer of its own (modeller/lwo2 is the first) and one row of the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeller/fileformat/object_file_error.h"
#include "modeller/fileformat/object_format.h"
#include "modeller/fileformat/object_input.h"
#include "modeller/fileformat/object_surfaces.h"
#include "modeller/io/byte_sink.h"
#include "modeller/scene/scene.h"

namespace modeller {

// Every format, one row each; the first is the one an object built in code is written in.
std::span<const ObjectFormat> objectFormats();

// Reads a file into the scene as a new object, which becomes the scene's last object, in the
// format its first bytes tell. On failure the scene is left as it was.
bool readObjectFile(Scene &scene, const std::string &path, uint32_t &object, ObjectFileError &error);
// The same for a file already open (standard input, named `name`), which is left open.
bool readObjectOpenFile(Scene &scene, int file, const std::string &name, uint32_t &object, ObjectFileError &error);
// The same for a file's bytes in memory.
bool readObject(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
                ObjectFileError &error);
// Opens a file's bytes without reading them into a scene, for a caller that keeps them.
bool openObjectFile(ObjectInput &input, const std::string &path, ObjectFileError &error);

// Writes an object to an output of the given name, in the format formatToWrite chooses by it: the
// one that read the object, or the one whose extension the name has. Every size is worked out
// before its bytes go to the sink; on failure the sink may hold a part of the file. What the format
// cannot hold fails with ObjectFileStatus::Unwritable.
bool writeObject(const Scene &scene, uint32_t object, ByteSink &sink, ObjectFileError &error,
                 std::string_view outputName = {});
// The same into memory: the bytes of the whole file, or none on failure.
bool writeObject(const Scene &scene, uint32_t object, std::vector<uint8_t> &bytes, ObjectFileError &error,
                 std::string_view outputName = {});

// The surfaces and images of an object, as its format reads them from what it kept of the file.
ObjectSurfaces objectSurfaces(const Object &object);

}  // namespace modeller
