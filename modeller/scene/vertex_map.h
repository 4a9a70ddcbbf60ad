// A vertex map of an object: a run of `dimension` floats per point, and per polygon corner the
// value the corner's point takes on that polygon. A point that stands at several corners of one
// polygon has one value there, kept at the first of those corners. A value by point and polygon is
// found through the scene's corners, so those calls are given the scene that holds the map.
#pragma once

#include <cstdint>
#include <string>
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

    size_t pointValueCount() const { return points_.count(); }
    size_t cornerValueCount() const { return corners_.count() + offCornerKeys_.size(); }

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
    // by polygon, then point
    size_t offCornerValueCount() const { return offCornerKeys_.size(); }
    OffCornerValue offCornerValue(size_t index) const;

    // Values off the corners gathered to be set at once, in the order given: one sort of them all
    // where setting each in its place would move the values after it.
    struct OffCornerBatch {
        std::vector<uint64_t> keys;
        std::vector<float> numbers;  // the map's dimension of them per key
        void add(PointIndex point, PolygonIndex polygon, const float *value, uint32_t dimension)
        {
            keys.push_back(offCornerKey(point, polygon));
            numbers.insert(numbers.end(), value, value + dimension);
        }
    };
    // Sets the batch's values, the last of a point and polygon given twice holding, and empties it.
    void setOffCornerValues(OffCornerBatch &batch);

private:
    static uint64_t offCornerKey(PointIndex point, PolygonIndex polygon)
    {
        return uint64_t(indexValue(polygon)) << 32 | indexValue(point);
    }
    // the place of the key among the values off the corners, or of the first key above it
    size_t offCornerPlace(uint64_t key) const;
    bool offCornerHeld(size_t place, uint64_t key) const
    {
        return place < offCornerKeys_.size() && offCornerKeys_[place] == key;
    }

    ElementValues<float> points_;
    ElementValues<float> corners_;
    // the values off the corners: their keys ascending, so by polygon and then point, and their
    // numbers in the same order, two flat lists whatever their count
    std::vector<uint64_t> offCornerKeys_;
    std::vector<float> offCornerNumbers_;
};

}  // namespace modeller
