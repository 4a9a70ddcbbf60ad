// The polygon tags of one tag type.
#pragma once

#include <cstdint>
#include <vector>

#include "element_index.h"
#include "host/types.h"

namespace modeller {

// Polygon tags of one type for every polygon of the scene, indexed by polygon; kNone is no tag.
// Text types hold an index into the owning object's texts, numeric types the number itself.
struct TagColumn {
    LWID type;
    bool numeric;
    std::vector<uint32_t> values;
};

}  // namespace modeller
