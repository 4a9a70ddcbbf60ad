// Files shaped to cost the reader much for their size, all legal LWO2: polygons of no corners,
// two bytes each in the file; per-polygon values for points that are none of their polygons'
// corners, given in the order that a list kept sorted likes least; a layer's elements in many
// small chunks, each of which adds to the layer's lists; and map chunks of one value each, each of
// a map of its own or all of one map.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

// One point and `polygons` FACE polygons of no corners.
std::vector<uint8_t> zeroCornerFile(uint32_t polygons);

// `points` points and `polygons` one-corner polygons on the first point, then one VMAD of
// dimension 1 giving every other point a value on every polygon, by descending polygon and point.
std::vector<uint8_t> offCornerFile(uint32_t points, uint32_t polygons);

// Three points, then `chunks` PNTS chunks of one point each.
std::vector<uint8_t> onePointChunksFile(uint32_t chunks);

// Three points, then `chunks` turns of a POLS of one triangle, its PTAG and a VMAD value on it.
std::vector<uint8_t> polygonChunksByTurnsFile(uint32_t chunks);

// One point and a one-corner polygon on it, then `chunks` VMAP (or, per polygon, VMAD) chunks of
// dimension 1 giving that point one value each: of a map named afresh in each chunk, or all of
// one map.
enum class MapChunks { PointMaps, PolygonMaps, OnePointMap, OnePolygonMap };
std::vector<uint8_t> oneValueMapChunksFile(MapChunks shape, uint32_t chunks);

}  // namespace support
