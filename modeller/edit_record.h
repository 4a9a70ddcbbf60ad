// What an open mesh edit replaced, so that it can be played back on an abort, and counted for the
// host's report when the edit is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "host.h"
#include "scene.h"

namespace modeller {

class EditRecord {
public:
    // Each note is made before the change it records; old values of null mean "had none".
    void noteTag(LWID type, PolygonIndex polygon, uint32_t old);
    void notePointValue(uint32_t map, PointIndex point, const float *old, int dimension);
    void noteCornerValue(uint32_t map, PointIndex point, PolygonIndex polygon, const float *old, int dimension);
    void noteMapCreated(uint32_t map);

    // Puts back everything noted, last first, and forgets it.
    void undo(Scene &scene, uint32_t object);
    // Adds what the kept edit changed, net of values put back, to changes; with listElements also
    // every changed element with its values before and after.
    void summarize(const Scene &scene, uint32_t object, bool listElements, std::vector<EditChange> &changes) const;
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        enum class Kind { Tag, PointValue, CornerValue, MapCreated } kind;
        uint32_t map;      // vmap index in the object, or the tag type
        PointIndex point;  // or the polygon of a tag
        PolygonIndex polygon;
        uint32_t old;  // old tag value, or offset of the old values in values_ (kNone: none)
    };
    uint32_t saveValues(const float *values, int dimension);

    std::vector<Entry> entries_;
    std::vector<float> values_;
};

}  // namespace modeller
