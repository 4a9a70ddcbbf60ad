// What the fuzz targets check of a scene: its invariants hold, each command changed what the host
// reported and nothing else, it writes, what it writes reads back as the same scene, that scene
// writes the same bytes again, and no chunk of the file that the scene does not model is lost on
// the way. A fault is printed with the stage that met it and ends the process, so that the fuzzer
// keeps the input.
#pragma once

#include <cstdint>
#include <span>

#include "modeller/hosting/host.h"
#include "modeller/scene/scene.h"
#include "support/scene_checks.h"

namespace fuzz {

// Stops on a broken invariant of the object; `stage` says what came before, for the message.
void requireSound(const modeller::Scene &scene, uint32_t object, const char *stage);

// Stops when the changes reported for a command differ from what it changed from `before`, a
// snapshot of the host's current object taken before the command.
void requireReportedChanges(const support::SceneSnapshot &before, const modeller::Host &host, const char *stage);

// Writes the object, which was read from `file`, reads it back, compares and writes again.
void requireStableRoundTrip(const modeller::Scene &scene, uint32_t object, std::span<const uint8_t> file);

}  // namespace fuzz
