#include "modeller/scene/vertex_map.h"

#include <algorithm>

#include "modeller/scene/scene.h"

namespace modeller {

namespace {

// A map of dimension 0 still holds values, each of no numbers: its look-ups give this, never null.
constexpr float kNoNumbers[1] = {};

const float *numbersOf(const std::vector<float> &value)
{
    return value.empty() ? kNoNumbers : value.data();
}

}  // namespace

VMap::VMap(LWID mapType, std::string mapName, int mapDimension)
    : type(mapType), name(std::move(mapName)), dimension(mapDimension),
      points_(static_cast<uint32_t>(std::max(mapDimension, 0))),
      corners_(static_cast<uint32_t>(std::max(mapDimension, 0)))
{
}

const float *VMap::cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon) const
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner) return corners_.find(indexValue(corner));
    if (offCorner_.empty()) return nullptr;
    auto found = offCorner_.find(offCornerKey(point, polygon));
    return found == offCorner_.end() ? nullptr : numbersOf(found->second);
}

float *VMap::cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon)
{
    return const_cast<float *>(std::as_const(*this).cornerValue(scene, point, polygon));
}

void VMap::setPointValue(const Scene &scene, PointIndex point, const float *value)
{
    points_.set(indexValue(point), value, scene.pointCount());
}

void VMap::setCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon, const float *value)
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner)
        corners_.set(indexValue(corner), value, scene.cornerCount());
    else
        offCorner_[offCornerKey(point, polygon)].assign(value, value + corners_.width());
}

void VMap::removePointValue(PointIndex point)
{
    points_.remove(indexValue(point));
}

void VMap::removeCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon)
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner)
        corners_.remove(indexValue(corner));
    else
        offCorner_.erase(offCornerKey(point, polygon));
}

std::vector<VMap::OffCornerValue> VMap::offCornerValues() const
{
    std::vector<OffCornerValue> values;
    for (const auto &[key, value] : offCorner_)
        values.push_back(
            {PointIndex{static_cast<uint32_t>(key)}, PolygonIndex{static_cast<uint32_t>(key >> 32)}, numbersOf(value)});
    std::sort(values.begin(), values.end(), [](const OffCornerValue &a, const OffCornerValue &b) {
        return a.polygon != b.polygon ? a.polygon < b.polygon : a.point < b.point;
    });
    return values;
}

}  // namespace modeller
