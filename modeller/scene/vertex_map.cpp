/*
 * Keeps a vertex map's numbers per point, per polygon corner, and per pair of a point and a
 * polygon that does not have it as a corner. Corner reads and writes first ask the scene for a
 * corner index, and turn to the off-corner store only when there is none. That store is a list of
 * 64-bit keys in strictly ascending order beside a flat list of numbers, width() of them per key,
 * so look-ups are binary searches. Single writes insert in place, while a batch is merged in one
 * pass.
 */
#include "modeller/scene/vertex_map.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "modeller/scene/scene.h"

namespace modeller {

namespace {

// A map of dimension 0 still holds values, each of no numbers: its look-ups give this, never null.
constexpr float kNoNumbers[1] = {};

// The widths whose empty values are shared: those of every map a file or an edit makes. A map of
// a wider dimension has its values made with it.
constexpr uint32_t kSharedWidths = 64;

}  // namespace

VMap::VMap(LWID mapType, std::string mapName, int mapDimension)
    : type(mapType), dimension(mapDimension), name(std::move(mapName))
{
    // noValues() has no entry for such a width, so both sets of values must exist from the start.
    if (width() > kSharedWidths) {
        made(points_);
        made(corners_);
    }
}

const ElementValues<float> &VMap::noValues() const
{
    // Built once and shared by the maps; the entry at index w has width w, from 0 to 64, so a
    // width above 64 would read past the end.
    static const std::vector<ElementValues<float>> empty = [] {
        std::vector<ElementValues<float>> values;
        for (uint32_t width = 0; width <= kSharedWidths; ++width)
            values.emplace_back(width);
        return values;
    }();
    return empty[width()];
}

size_t VMap::offCornerPlace(uint64_t key) const
{
    // With no store yet the place is 0, which is also where a first key goes.
    if (!offCorner_) return 0;
    const std::vector<uint64_t> &keys = offCorner_->keys;
    return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
}

VMap::OffCornerValue VMap::offCornerValue(size_t index) const
{
    const uint64_t key = offCorner_->keys[index];
    const uint32_t width = this->width();
    // The key has the polygon in its high 32 bits and the point in its low 32, so ascending keys
    // run by polygon, then by point.
    return {PointIndex{static_cast<uint32_t>(key)}, PolygonIndex{static_cast<uint32_t>(key >> 32)},
            width ? offCorner_->numbers.data() + index * width : kNoNumbers};
}

const float *VMap::cornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon) const
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner) return corners().find(indexValue(corner));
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
    points().set(indexValue(point), value, scene.pointCount());
}

void VMap::setCornerValue(const Scene &scene, PointIndex point, PolygonIndex polygon, const float *value)
{
    CornerIndex corner = scene.cornerIndex(polygon, point);
    if (corner != kNoCorner) return corners().set(indexValue(corner), value, scene.cornerCount());
    const uint32_t width = this->width();
    const uint64_t key = offCornerKey(point, polygon);
    const size_t place = offCornerPlace(key);
    if (!offCorner_) offCorner_ = std::make_unique<OffCornerValues>();
    std::vector<float> &numbers = offCorner_->numbers;
    if (!offCornerHeld(place, key)) {
        // Keys and numbers shift together: at width 2, place 3 puts the numbers at 6 and 7.
        offCorner_->keys.insert(offCorner_->keys.begin() + long(place), key);
        numbers.insert(numbers.begin() + long(place * width), value, value + width);
    } else {
        std::copy(value, value + width, numbers.begin() + long(place * width));
    }
}

void VMap::setOffCornerValues(OffCornerBatch &batch)
{
    const uint32_t width = this->width();
    const std::vector<uint64_t> &given = batch.keys;
    if (!offCorner_) offCorner_ = std::make_unique<OffCornerValues>();
    OffCornerValues &held = *offCorner_;
    // a file's own order, as this program writes it, is already the kept one
    if (held.keys.empty() &&
        std::adjacent_find(given.begin(), given.end(), std::greater_equal<uint64_t>()) == given.end()) {
        held.keys = std::move(batch.keys);
        held.numbers = std::move(batch.numbers);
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
    keys.reserve(held.keys.size() + given.size());
    numbers.reserve(keys.capacity() * width);
    size_t kept = 0;
    auto keepHeld = [&](size_t end) {
        for (; kept < end; ++kept) {
            keys.push_back(held.keys[kept]);
            numbers.insert(numbers.end(), held.numbers.begin() + long(kept * width),
                           held.numbers.begin() + long((kept + 1) * width));
        }
    };
    // Held keys 2, 5, 9 and given 5, 7, 5 become 2, 5, 7, 9, with 5 taking the third entry's
    // numbers. The held keys must stay untouched until the loop ends, since offCornerPlace
    // searches them.
    for (size_t i = 0; i < order.size(); ++i) {
        const uint64_t key = given[order[i]];
        if (i + 1 < order.size() && given[order[i + 1]] == key) continue;
        keepHeld(std::max(kept, offCornerPlace(key)));
        // Steps over the held value that the batch replaces.
        if (offCornerHeld(kept, key)) ++kept;
        keys.push_back(key);
        const auto from = batch.numbers.begin() + long(size_t(order[i]) * width);
        numbers.insert(numbers.end(), from, from + width);
    }
    keepHeld(held.keys.size());
    held.keys = std::move(keys);
    held.numbers = std::move(numbers);
    batch = {};
}

}  // namespace modeller
