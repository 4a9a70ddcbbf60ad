// A point's index within its layer, as pnt:N counts it with that layer alone in the foreground:
// what info shows for a polygon's corners and for a map's values.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "modeller/scene/scene.h"

namespace cli {

class PointsInLayers {
public:
    PointsInLayers(const modeller::Scene &scene, uint32_t object);
    uint32_t indexOf(modeller::PointIndex point) const { return index_.at(point); }

private:
    std::unordered_map<modeller::PointIndex, uint32_t> index_;
};

}  // namespace cli
