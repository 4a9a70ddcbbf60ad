// What both fuzz targets check of a scene: its invariants hold, it writes, what it writes reads
// back as the same scene, and that scene writes the same bytes again. A fault is printed with the
// stage that met it and ends the process, so that the fuzzer keeps the input.
#pragma once

#include <cstdint>

#include "modeller/scene.h"

namespace fuzz {

// Stops on a broken invariant of the object; `stage` says what came before, for the message.
void requireSound(const modeller::Scene &scene, uint32_t object, const char *stage);

// Writes the object, reads it back, compares and writes again.
void requireStableRoundTrip(const modeller::Scene &scene, uint32_t object);

}  // namespace fuzz
