// Files of the kind that once cost memory and time by the square: many tag types or maps that each
// only one polygon carries.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

// `polygons` one-corner polygons, then one chunk per extra tag type or map, each giving a value to
// one polygon: the types' codes and the maps' names are all distinct.
std::vector<uint8_t> sparseFile(uint32_t polygons, uint32_t tagTypes, uint32_t maps);

}  // namespace support
