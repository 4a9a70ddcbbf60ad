// A vertex map of an object: its values per point and per polygon corner.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "element_index.h"
#include "host/types.h"

namespace modeller {

// One vertex map: per-point values and per-polygon values (the value a point takes on one
// polygon), each a run of `dimension` floats.
struct VMap {
    LWID type = 0;
    std::string name;
    int dimension = 0;
    std::unordered_map<PointIndex, uint32_t> pointSlots;
    std::unordered_map<uint64_t, uint32_t> cornerSlots;  // key: point << 32 | polygon
    std::vector<float> values;
    std::vector<uint32_t> freeSlots;

    static uint64_t cornerKey(PointIndex point, PolygonIndex polygon) { return uint64_t(point) << 32 | polygon; }
    const float *pointValue(PointIndex point) const;
    const float *cornerValue(PointIndex point, PolygonIndex polygon) const;
    float *pointValue(PointIndex point);
    float *cornerValue(PointIndex point, PolygonIndex polygon);
    void setPointValue(PointIndex point, const float *value);
    void setCornerValue(PointIndex point, PolygonIndex polygon, const float *value);
    void removePointValue(PointIndex point);
    void removeCornerValue(PointIndex point, PolygonIndex polygon);

private:
    uint32_t takeSlot(const float *value);
    void freeSlot(uint32_t slot);
};

}  // namespace modeller
