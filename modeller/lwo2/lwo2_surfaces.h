// The surfaces an LWO2 object defines and the images it references, read from the SURF and CLIP
// chunks the reader keeps byte for byte: what a TD checks of a file before it goes on down a
// pipeline. A field a chunk does not hold, or holds cut short, is left out; nothing is guessed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modeller/scene/scene.h"

namespace modeller {

struct SurfaceRecord {
    std::string name;
    std::string source;                          // the surface it is derived from, empty for none
    std::optional<std::array<float, 3>> colour;  // COLR, each channel from 0 to 1
    std::optional<float> smoothingAngle;         // SMAN, in radians
    std::vector<uint32_t> clips;                 // the CLIP indices its image blocks use, in file order
};

struct ClipRecord {
    uint32_t index = 0;
    std::string kind;      // "still", "sequence", "animation", "reference", "colour cycle", or "" when unknown
    std::string fileName;  // the image's file name (a sequence's prefix), empty when the clip names none
};

struct ObjectSurfaces {
    std::vector<SurfaceRecord> surfaces;  // in file order
    std::vector<ClipRecord> clips;        // in file order
};

ObjectSurfaces readSurfaces(const Object &object);

}  // namespace modeller
