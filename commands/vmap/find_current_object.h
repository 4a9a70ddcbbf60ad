// Finds the current object in the host's object list, for commands that read a layer's mesh.
#pragma once

#include <cstdint>

#include "host/services.h"

namespace tessivane {

// The current object's index in the object list, or -1 when no object matches its name.
int findCurrentObject(const LWStateQueryFuncs *query, const LWObjectFuncs *objects, uint32_t hostBuild);

}  // namespace tessivane
