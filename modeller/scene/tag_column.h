// The polygon tags of one tag type, by polygon. Text types hold an index into the owning object's
// texts, numeric types the number itself.
#pragma once

#include <cstdint>

#include "modeller/scene/element_index.h"
#include "modeller/scene/element_values.h"
#include "host/types.h"

namespace modeller {

struct TagColumn {
    TagColumn(LWID tagType, bool isNumeric) : type(tagType), numeric(isNumeric) {}

    LWID type;
    bool numeric;
    ElementValues<uint32_t> values{1};  // by polygon

    uint32_t value(PolygonIndex polygon) const  // kNone when the polygon has no such tag
    {
        const uint32_t *found = values.find(indexValue(polygon));
        return found ? *found : kNone;
    }
};

}  // namespace modeller
