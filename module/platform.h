// The few things the module asks of the operating system, each behind one small function.
#pragma once

#include <cstddef>

#include "host/types.h"

namespace tessivane {

// Converts a UTF-8 name to the system's ANSI code page by way of UTF-16, into out (outSize bytes,
// always terminated). Where names need no conversion it is a bounded copy. False when the name
// does not convert or does not fit.
bool convertUtf8ToAnsi(const char *name, char *out, size_t outSize);

// Compares two names as the system's multibyte comparison does: 0 when equal.
int compareMultibyte(const char *a, const char *b);

// The desktop's client width and height. On Windows the desktop window's; elsewhere the headless
// host's desktop setting, reached through global. False when neither is at hand.
bool desktopClientSize(GlobalFunc global, int *width, int *height);

}  // namespace tessivane
