// Checks on a scene that every read and every command must leave true, and a comparison of two
// objects by what an LWO2 file carries. Both return the first fault found as text, empty when
// there is none, so that a fuzz target can stop on it and a test can show it.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace support
