// Files shaped to cost the reader much for their size, both legal LWO2: polygons of no corners,
// two bytes each in the file, and per-polygon values for points that are none of their polygons'
// corners, given in the order that a list kept sorted likes least.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

// One point and `polygons` FACE polygons of no corners.
std::vector<uint8_t> zeroCornerFile(uint32_t polygons);

// `points` points and `polygons` one-corner polygons on the first point, then one VMAD of
// dimension 1 giving every other point a value on every polygon, by descending polygon and point.
std::vector<uint8_t> offCornerFile(uint32_t points, uint32_t polygons);

}  // namespace support
