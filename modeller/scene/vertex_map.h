// A vertex map of an object: a run of `dimension` floats per point, and per polygon corner the
// value the corner's point takes on that polygon. A point that stands at several corners of one
// polygon has one value there, kept at the first of those corners. A value by point and polygon is
// found through the scene's corners, so those calls are given the scene that holds the map.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "modeller/scene/element_index.h"
#include "modeller/scene/element_values.h"
#include "host/types.h"

namespace modeller {

class Scene;

class VMap {
public:
    VMap(LWID mapType, std::string mapName, int mapDimension);

    LWID type = 0;
    std::string name;
    int dimension = 0;

    const float *pointValue(PointIndex point) const { return points_.find(indexValue(point)); }
    float *pointValue(PointIndex point) { return points_.find(indexValue(point)); }
    const float *cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon) const;
    float *cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon);
    void setPointValue(const Scene &scene, PointIndex point, const float *value);
    void setCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon, const float *value);
    void removePointValue(PointIndex point);
    void removeCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon);

    size_t pointValueCount() const { return points_.count(); }
    size_t cornerValueCount() const { return corners_.count() + offCorner_.size(); }

    // The per-polygon values by corner index (the polygon's first corner plus the corner's place).
    const ElementValues<float> &points() const { return points_; }
    ElementValues<float> &points() { return points_; }
    const ElementValues<float> &corners() const { return corners_; }
    ElementValues<float> &corners() { return corners_; }

    // A file may give a polygon a value for a point that is none of its corners; such values are
    // kept apart, by point and polygon, so that they are written back.
    struct OffCornerValue {
        PointIndex point;
        PolygonIndex polygon;
        const float *value;
    };
    std::vector<OffCornerValue> offCornerValues() const;  // by polygon, then point

private:
    static uint64_t offCornerKey(PointIndex point, PolygonIndex polygon)
    {
        return uint64_t(indexValue(polygon)) << 32 | indexValue(point);
    }

    ElementValues<float> points_;
    ElementValues<float> corners_;
    std::unordered_map<uint64_t, std::vector<float>> offCorner_;
};

}  // namespace modeller
