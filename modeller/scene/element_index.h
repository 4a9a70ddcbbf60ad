// The indices by which the scene stores its elements.
#pragma once

#include <cstdint>

namespace modeller {

using PointIndex = uint32_t;
using PolygonIndex = uint32_t;
constexpr uint32_t kNone = UINT32_MAX;

}  // namespace modeller
