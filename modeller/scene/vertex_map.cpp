#include "modeller/scene/vertex_map.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "modeller/scene/scene.h"

namespace modeller {

namespace {

// A map of dimension 0 still holds values, each of no numbers: its look-ups give this, never null.
constexpr float kNoNumbers[1] = {};

}  // namespace

VMap::VMap(LWID mapType, std::string mapName, int mapDimension)
    : type(mapType), name(std::move(mapName)), dimension(mapDimension),
      points_(static_cast<uint32_t>(std::max(mapDimension, 0))),
      corners_(static_cast<uint32_t>(std::max(mapDimension, 0)))
{
}

size_t VMap::offCornerPlace(uint64_t key) const
{
    return static_cast<size_t>(std::lower_bound(offCornerKeys_.begin(), offCornerKeys_.end(), key) -
                               offCornerKeys_.begin());
}

VMap::OffCornerValue VMap::offCornerValue(size_t index) const
{
    const uint64_t key = offCornerKeys_[index];
    const uint32_t width = corners_.width();
    return {PointIndex{static_cast<uint32_t>(key)}, PolygonIndex{static_cast<uint32_t>(key >> 32)},
            width ? offCornerNumbers_.data() + index * width : kNoNumbers};
}

const float *VMap::cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon) const
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner) return corners_.find(indexValue(corner));
    const uint64_t key = offCornerKey(point, polygon);
    const size_t place = offCornerPlace(key);
    return offCornerHeld(place, key) ? offCornerValue(place).value : nullptr;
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
    if (corner != kNoCorner) return corners_.set(indexValue(corner), value, scene.cornerCount());
    const uint32_t width = corners_.width();
    const uint64_t key = offCornerKey(point, polygon);
    const size_t place = offCornerPlace(key);
    if (!offCornerHeld(place, key)) {
        offCornerKeys_.insert(offCornerKeys_.begin() + long(place), key);
        offCornerNumbers_.insert(offCornerNumbers_.begin() + long(place * width), value, value + width);
    } else {
        std::copy(value, value + width, offCornerNumbers_.begin() + long(place * width));
    }
}

void VMap::setOffCornerValues(OffCornerBatch &batch)
{
    const uint32_t width = corners_.width();
    const std::vector<uint64_t> &given = batch.keys;
    // a file's own order, as this program writes it, is already the kept one
    if (offCornerKeys_.empty() &&
        std::adjacent_find(given.begin(), given.end(), std::greater_equal<uint64_t>()) == given.end()) {
        offCornerKeys_ = std::move(batch.keys);
        offCornerNumbers_ = std::move(batch.numbers);
        batch = {};
        return;
    }

    // the batch by key, a key given twice in the order given
    std::vector<uint32_t> order(given.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return given[a] != given[b] ? given[a] < given[b] : a < b; });

    // merged with the values held, the batch's last of each key taking its place
    std::vector<uint64_t> keys;
    std::vector<float> numbers;
    keys.reserve(offCornerKeys_.size() + given.size());
    numbers.reserve(keys.capacity() * width);
    size_t held = 0;
    auto keepHeld = [&](size_t end) {
        for (; held < end; ++held) {
            keys.push_back(offCornerKeys_[held]);
            numbers.insert(numbers.end(), offCornerNumbers_.begin() + long(held * width),
                           offCornerNumbers_.begin() + long((held + 1) * width));
        }
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const uint64_t key = given[order[i]];
        if (i + 1 < order.size() && given[order[i + 1]] == key) continue;
        keepHeld(std::max(held, offCornerPlace(key)));
        if (offCornerHeld(held, key)) ++held;
        keys.push_back(key);
        const auto from = batch.numbers.begin() + long(size_t(order[i]) * width);
        numbers.insert(numbers.end(), from, from + width);
    }
    keepHeld(offCornerKeys_.size());
    offCornerKeys_ = std::move(keys);
    offCornerNumbers_ = std::move(numbers);
    batch = {};
}

}  // namespace modeller
