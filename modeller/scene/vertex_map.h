// A vertex map of an object: a run of `dimension` floats per point, and per polygon corner the
// value the corner's point takes on that polygon. A point that stands at several corners of one
// polygon has one value there, kept at the first of those corners. A value by point and polygon is
// found through the scene's corners, so those calls are given the scene that holds the map. The
// values of each kind are made by the first value of that kind: a map costs its name and a few
// words, and then only what it holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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
    int dimension = 0;
    std::string name;

    const float *pointValue(PointIndex point) const { return points_ ? points_->find(indexValue(point)) : nullptr; }
    float *pointValue(PointIndex point) { return points_ ? points_->find(indexValue(point)) : nullptr; }
    const float *cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon) const;
    float *cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon);
    void setPointValue(const Scene &scene, PointIndex point, const float *value);
    void setCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon, const float *value);

    size_t pointValueCount() const { return points().count(); }
    size_t cornerValueCount() const { return corners().count() + offCornerValueCount(); }

    // The values by point, and the per-polygon values by corner index (the polygon's first corner
    // plus the corner's place). Values that may change are made at the first call; values only
    // read and not made yet are the empty values of the map's width.
    const ElementValues<float> &points() const { return points_ ? *points_ : noValues(); }
    ElementValues<float> &points() { return made(points_); }
    const ElementValues<float> &corners() const { return corners_ ? *corners_ : noValues(); }
    ElementValues<float> &corners() { return made(corners_); }

    // A file may give a polygon a value for a point that is none of its corners; such values are
    // kept apart, by point and polygon, so that they are written back.
    struct OffCornerValue {
        PointIndex point;
        PolygonIndex polygon;
        const float *value;
    };
    // by polygon, then point
    size_t offCornerValueCount() const { return offCorner_ ? offCorner_->keys.size() : 0; }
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
    using Values = std::unique_ptr<ElementValues<float>>;
    uint32_t width() const { return static_cast<uint32_t>(std::max(dimension, 0)); }
    ElementValues<float> &made(Values &values)
    {
        if (!values) values = std::make_unique<ElementValues<float>>(width());
        return *values;
    }
    const ElementValues<float> &noValues() const;

    static uint64_t offCornerKey(PointIndex point, PolygonIndex polygon)
    {
        return uint64_t(indexValue(polygon)) << 32 | indexValue(point);
    }
    // the place of the key among the values off the corners, or of the first key above it
    size_t offCornerPlace(uint64_t key) const;
    bool offCornerHeld(size_t place, uint64_t key) const
    {
        return place < offCornerValueCount() && offCorner_->keys[place] == key;
    }

    Values points_;
    Values corners_;
    // the values off the corners: their keys ascending, so by polygon and then point, and their
    // numbers in the same order, two flat lists whatever their count; made by the first of them,
    // so that a map with none costs nothing for them
    struct OffCornerValues {
        std::vector<uint64_t> keys;
        std::vector<float> numbers;
    };
    std::unique_ptr<OffCornerValues> offCorner_;
};

}  // namespace modeller
