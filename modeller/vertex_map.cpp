/*
 * Keeps every value of a map, by point or by corner, as a run of floats in one shared vector, with
 * two hash maps from key to slot. A slot is the offset of the run's first float, not a count of
 * runs: with dimension 3 the third run starts at 6. Removed slots are handed out again before the
 * vector grows, and a growing vector may move, so pointers from the look-ups may not outlast the
 * setting of a new key.
 */
#include "vertex_map.h"

#include <cstring>
#include <utility>

namespace modeller {

const float *VMap::pointValue(PointIndex point) const
{
    auto found = pointSlots.find(point);
    return found == pointSlots.end() ? nullptr : values.data() + found->second;
}

const float *VMap::cornerValue(PointIndex point, PolygonIndex polygon) const
{
    auto found = cornerSlots.find(cornerKey(point, polygon));
    return found == cornerSlots.end() ? nullptr : values.data() + found->second;
}

uint32_t VMap::takeSlot(const float *value)
{
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(values.size());
        values.resize(values.size() + static_cast<size_t>(dimension));
    }
    if (dimension > 0) std::memcpy(values.data() + slot, value, sizeof(float) * static_cast<size_t>(dimension));
    return slot;
}

// At dimension 0 the runs take no room, so there is nothing to reuse.
void VMap::freeSlot(uint32_t slot)
{
    if (dimension > 0) freeSlots.push_back(slot);
}

// writable views of the same look-ups, for replacing a value where it lies
float *VMap::pointValue(PointIndex point)
{
    return const_cast<float *>(std::as_const(*this).pointValue(point));
}

float *VMap::cornerValue(PointIndex point, PolygonIndex polygon)
{
    return const_cast<float *>(std::as_const(*this).cornerValue(point, polygon));
}

// One look-up per write: the slot is taken only when the key is new.
void VMap::setPointValue(PointIndex point, const float *value)
{
    auto [slot, added] = pointSlots.try_emplace(point, 0);
    if (added)
        slot->second = takeSlot(value);
    else if (dimension > 0)
        std::memcpy(values.data() + slot->second, value, sizeof(float) * dimension);
}

void VMap::setCornerValue(PointIndex point, PolygonIndex polygon, const float *value)
{
    auto [slot, added] = cornerSlots.try_emplace(cornerKey(point, polygon), 0);
    if (added)
        slot->second = takeSlot(value);
    else if (dimension > 0)
        std::memcpy(values.data() + slot->second, value, sizeof(float) * dimension);
}

void VMap::removePointValue(PointIndex point)
{
    auto found = pointSlots.find(point);
    if (found == pointSlots.end()) return;
    // The slot is read from the entry before erase makes the iterator invalid; the old floats stay
    // in place until the slot is taken again.
    freeSlot(found->second);
    pointSlots.erase(found);
}

void VMap::removeCornerValue(PointIndex point, PolygonIndex polygon)
{
    auto found = cornerSlots.find(cornerKey(point, polygon));
    if (found == cornerSlots.end()) return;
    freeSlot(found->second);
    cornerSlots.erase(found);
}

}  // namespace modeller
