// The colour map chosen with CpyVC_RGBMap or CpyVC_RGBAMap and copied by Copy_VertCol: the one
// piece of the module's state that outlives a command. It lives from load to unload, in memory,
// and belongs to no object.
#pragma once

#include <cstdint>

#include "host/types.h"

namespace tessivane {

struct VertColorMapChoice {
    const char *mapName;  // the module's own copy; null until the first accepted pick
    LWID mapType;         // "RGB " or RGBA
    int32_t dimension;    // 3 or 4
};

// The stored choice, as it stands.
const VertColorMapChoice &vertColorMapChoice();

// Replaces the three together with a copy of the name, which the module releases at unload.
// False, with the earlier choice kept, when the copy cannot be had.
bool replaceVertColorMapChoice(const char *mapName, LWID mapType, int32_t dimension);

}  // namespace tessivane
