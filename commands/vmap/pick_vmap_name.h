// The vertex map picker: a modal form panel with one text field whose presets are the names of
// the current object's maps of one type.
#pragma once

#include "host/services.h"
#include "host/types.h"

namespace tessivane {

// The chosen name as a new block from heapAllocate, owned by the caller; null when the user
// cancels, leaves the field empty, or the panel cannot be had.
char *pickVMapName(GlobalFunc global, const LWObjectFuncs *objects, const LWMessageFuncs *messages,
                   const char *title, LWID type);

}  // namespace tessivane
