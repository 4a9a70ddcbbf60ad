// The surfaces an object defines and the images it references, as its file held them: what a TD
// checks of a file before it goes on down a pipeline. Each format reads them from what it kept of
// the file; a field the file does not hold, or holds cut short, is left out; nothing is guessed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modeller {

struct SurfaceRecord {
    std::string name;
    std::string source;                          // the surface it is derived from, empty for none
    std::optional<std::array<float, 3>> colour;  // each channel from 0 to 1
    std::optional<float> smoothingAngle;         // in radians
    std::vector<uint32_t> clips;                 // the image clips its image blocks use, in file order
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

}  // namespace modeller
