// Checks on a scene that every read and every command must leave true, and a comparison of two
// objects by what an LWO2 file carries. Both return the first fault found as text, empty when
// there is none, so that a fuzz target can stop on it and a test can show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeller/host.h"
#include "modeller/scene.h"

namespace support {

// What is wrong with the object's storage: elements listed in the wrong layer or twice, corners
// outside their polygon's layer, tag values without their text, map values without their point
// or polygon, slots of a map that overlap or run past its values.
std::string sceneFaults(const modeller::Scene &scene, uint32_t object);

// How object b differs from object a in what a file holds: layers and their headers, points,
// polygons and their corners, tag texts and tags, vertex maps and their values (matched by type and
// name), and the chunks kept from the file. Elements are matched by their place in their layer;
// numbers are compared by their bits.
std::string sceneDifference(const modeller::Scene &a, uint32_t objectA, const modeller::Scene &b, uint32_t objectB);

// Where the changes a command's kept edits reported differ from what it changed: per tag type and
// per vertex map, the values set (added or replaced) and removed from `before` to `after`, and the
// maps created. Everything else an edit cannot touch (layers, points, polygons, kept chunks, the
// tag texts already there) must be as it was. `before` is a copy of the scene `after` was.
std::string changeMismatch(const modeller::Scene &before, const modeller::Scene &after, uint32_t object,
                           const std::vector<modeller::EditChange> &changes);

}  // namespace support
