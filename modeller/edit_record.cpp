#include "edit_record.h"

#include <algorithm>
#include <bit>

namespace modeller {

uint32_t EditRecord::saveValues(const float *values, int dimension)
{
    if (!values) return kNone;
    uint32_t offset = static_cast<uint32_t>(values_.size());
    values_.insert(values_.end(), values, values + dimension);
    return offset;
}

void EditRecord::noteTag(LWID type, PolygonIndex polygon, uint32_t old)
{
    entries_.push_back({Entry::Kind::Tag, type, polygon, kNone, old});
}

void EditRecord::notePointValue(uint32_t map, PointIndex point, const float *old, int dimension)
{
    entries_.push_back({Entry::Kind::PointValue, map, point, kNone, saveValues(old, dimension)});
}

void EditRecord::noteCornerValue(uint32_t map, PointIndex point, PolygonIndex polygon, const float *old, int dimension)
{
    entries_.push_back({Entry::Kind::CornerValue, map, point, polygon, saveValues(old, dimension)});
}

void EditRecord::noteMapCreated(uint32_t map)
{
    entries_.push_back({Entry::Kind::MapCreated, map, kNone, kNone, kNone});
}

void EditRecord::undo(Scene &scene, uint32_t object)
{
    Object &owner = scene.object(object);
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        switch (entry->kind) {
        case Entry::Kind::Tag: scene.setTagValue(entry->point, entry->map, entry->old); break;
        case Entry::Kind::PointValue:
            if (entry->old == kNone)
                owner.vmaps[entry->map].removePointValue(entry->point);
            else
                owner.vmaps[entry->map].setPointValue(entry->point, values_.data() + entry->old);
            break;
        case Entry::Kind::CornerValue:
            if (entry->old == kNone)
                owner.vmaps[entry->map].removeCornerValue(entry->point, entry->polygon);
            else
                owner.vmaps[entry->map].setCornerValue(entry->point, entry->polygon, values_.data() + entry->old);
            break;
        case Entry::Kind::MapCreated:
            // maps made by this edit are the last ones, and are undone last-made first
            owner.vmaps.pop_back();
            break;
        }
    }
    entries_.clear();
    values_.clear();
}

namespace {

EditChange &changeOf(std::vector<EditChange> &changes, bool isTag, LWID type, const std::string &map)
{
    for (EditChange &change : changes)
        if (change.isTag == isTag && change.type == type && change.map == map) return change;
    changes.push_back({isTag, type, map});
    return changes.back();
}

// Notes one changed map value with its values before and after (null: none).
void listElement(EditChange &change, PointIndex point, PolygonIndex polygon, const float *before, const float *now,
                 int dimension)
{
    auto keep = [&](const float *values) {
        if (!values) return kNone;
        uint32_t offset = static_cast<uint32_t>(change.values.size());
        change.values.insert(change.values.end(), values, values + dimension);
        return offset;
    };
    uint32_t beforeAt = keep(before);
    change.elements.push_back({point, polygon, beforeAt, keep(now)});
}

}  // namespace

// Counts what a kept edit changed, for the host's report. The first undo entry of an element holds
// its value before the edit and the scene holds its value now; an element set back to where it was
// changed nothing.
void EditRecord::summarize(const Scene &scene, uint32_t object, bool listElements,
                           std::vector<EditChange> &changes) const
{
    const Object &owner = scene.object(object);
    // an open-addressed table of entry numbers finds each element's first entry without a node
    // per entry
    const size_t capacity = std::bit_ceil(entries_.size() * 2 + 1);
    std::vector<uint32_t> firstOf(capacity, kNone);
    auto isFirst = [&](uint32_t number) {
        const Entry &entry = entries_[number];
        uint64_t hash = (uint64_t(entry.point) << 32 | entry.polygon) ^ (uint64_t(entry.map) * 0x9E3779B97F4A7C15ull) ^
                        uint64_t(entry.kind);
        hash = (hash ^ hash >> 31) * 0xBF58476D1CE4E5B9ull;  // spreads the key over the low bits
        hash ^= hash >> 29;
        for (size_t slot = hash & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            if (firstOf[slot] == kNone) {
                firstOf[slot] = number;
                return true;
            }
            const Entry &other = entries_[firstOf[slot]];
            if (other.kind == entry.kind && other.map == entry.map && other.point == entry.point &&
                other.polygon == entry.polygon)
                return false;
        }
    };
    for (uint32_t number = 0; number < entries_.size(); ++number) {
        const Entry &entry = entries_[number];
        if (!isFirst(number)) continue;
        if (entry.kind == Entry::Kind::Tag) {
            uint32_t now = scene.tagValue(entry.point, entry.map);
            if (now == entry.old) continue;
            EditChange &change = changeOf(changes, true, entry.map, {});
            ++(now == kNone ? change.removed : change.set);
            if (listElements) change.elements.push_back({kNone, entry.point, entry.old, now});
            continue;
        }
        const VMap &map = owner.vmaps[entry.map];
        if (entry.kind == Entry::Kind::MapCreated) {
            changeOf(changes, false, map.type, map.name).mapCreated = true;
            continue;
        }
        const float *now = entry.kind == Entry::Kind::PointValue ? map.pointValue(entry.point)
                                                                 : map.cornerValue(entry.point, entry.polygon);
        const float *before = entry.old == kNone ? nullptr : values_.data() + entry.old;
        if (!now && !before) continue;
        if (now && before && std::equal(now, now + map.dimension, before)) continue;
        EditChange &change = changeOf(changes, false, map.type, map.name);
        ++(now ? change.set : change.removed);
        if (listElements) {
            PolygonIndex polygon = entry.kind == Entry::Kind::PointValue ? kNone : entry.polygon;
            listElement(change, entry.point, polygon, before, now, map.dimension);
        }
    }
}

}  // namespace modeller
