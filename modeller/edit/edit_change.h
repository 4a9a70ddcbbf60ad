// What a kept edit changed, as the host reports it after a command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.h"
#include "modeller/scene/element_index.h"

namespace modeller {

// One element that a kept edit changed: a polygon's tag, a point's value (polygon kNoPolygon) or a
// point's value on one polygon. Tags give their values before and after; map values give offsets
// into EditChange::values, kNone for no value.
struct ChangedElement {
    PointIndex point = kNoPoint;  // kNoPoint for a tag
    PolygonIndex polygon = kNoPolygon;
    uint32_t before = kNone;
    uint32_t after = kNone;
    bool operator==(const ChangedElement &) const = default;
};

// What the kept edits of a command changed, net of values put back: per polygon tag type or per
// vertex map, how many values were set (added or replaced) and how many removed. The elements
// themselves are listed only when asked for (a viewer shows them).
struct EditChange {
    bool isTag = true;
    LWID type = 0;
    std::string map;  // the vertex map's name; empty for a tag
    bool mapCreated = false;
    uint32_t set = 0;
    uint32_t removed = 0;
    std::vector<ChangedElement> elements = {};  // in the order the edits made them
    std::vector<float> values = {};             // the map values the elements point into
    bool operator==(const EditChange &) const = default;
};

}  // namespace modeller
