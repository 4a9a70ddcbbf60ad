// LWO2 object files: what the table of formats (modeller/formats) lists for them. Reading a file
// into the scene as a new object and writing an object back; everything the scene does not model
// is kept byte for byte (lwo2_layout.h) and written back in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "modeller/fileformat/object_file_error.h"
#include "modeller/fileformat/object_input.h"
#include "modeller/fileformat/object_surfaces.h"
#include "modeller/io/byte_sink.h"
#include "modeller/scene/scene.h"

namespace modeller {

constexpr char kLwo2Name[] = "LWO2";

// The IFF header: FORM, its size and the type LWO2.
bool recognisesLwo2(std::span<const uint8_t> start);
// Checks the 12 bytes of a FORM header (fewer when the file is shorter) against the length of the
// file; false with the error set when no LWO2 file can start so. LWOB and LWO3 are named in the
// message.
bool checkFormHeader(std::span<const uint8_t> header, uint64_t length, ObjectFileError &error);
// The length of the file a whole header gives: the FORM's size and its own 8 bytes.
uint64_t formLength(std::span<const uint8_t> header);
constexpr char kBytesPastForm[] = "more bytes after the end of the FORM";

// Reads the bytes of a file into the scene as a new object, which becomes the scene's last object.
// On failure the scene is left as it was. `input`, when the bytes are a file's, is told how far
// they are read.
bool readLwo2(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
              ObjectFileError &error, ObjectInput *input = nullptr);

// Writes an object. Every size is worked out before its bytes go to the sink, which is written
// from start to end in large pieces; on failure the sink may hold a part of the file. The program
// joins it with an OutputFile, which replaces a file only when the new one is complete.
bool writeLwo2(const Scene &scene, uint32_t object, ByteSink &sink, ObjectFileError &error);

// The surfaces an object defines and the images it references, read from the SURF and CLIP chunks
// the reader keeps byte for byte.
ObjectSurfaces readLwo2Surfaces(const Object &object);

}  // namespace modeller
