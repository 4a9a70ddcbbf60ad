// What the LWO2 writer finds once, before either of its passes: where each element of the object
// stands in its layer and in its span of one polygon type, the order of the tag types, and the
// entries of the sparse stores in lists sorted so that a group of them (a layer or a span, and a
// map or tag type) is one stretch. Dense stores are walked through the object's elements instead,
// so they are only checked to hold no values of other objects.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "modeller/scene/scene.h"

namespace modeller::lwo2 {

// Where each element of the object stands: its place in its layer, and the span of one polygon
// type that holds a polygon, numbered over the whole object. The polygons' are kept only when a
// sparse store holds values on polygons or corners.
struct Places {
    std::vector<uint32_t> localPoint, localPolygon, spanOf;
    struct Span {
        uint32_t layer, begin, end;  // polygons begin..end of the layer
        // Consecutive polygons of the scene whose corners follow on, firstCorner..cornerEnd-1: a
        // dense store's values for them are one stretch of its arrays.
        bool consecutive;
        uint32_t firstCorner, cornerEnd;
    };
    std::vector<Span> spans;
};

// The entries of sparse stores, each list sorted so that one group (a layer or a span, and a map or
// tag type) is one stretch.
// `store` is the map's index, or the tag type's place among the written ones.
struct PointEntry {
    uint32_t layer, store, point;  // point: in the layer
    const float *value;
};
struct CornerEntry {
    uint32_t span, store, polygon, corner, point;  // in the layer; a value off the corners has corner = count
    const float *value;
};
struct TagEntry {
    uint32_t span, store, polygon, value;
};

// The blocks of 64 elements a dense store holds values for between first and last-1, by
// ascending element: visit(base, bits) with the presence bits of elements base..base+63 there.
template <typename T, typename Visit>
void forBlocksIn(const ElementValues<T> &values, uint32_t first, uint32_t last, Visit visit)
{
    const uint64_t end = std::min(last, values.size());
    for (uint64_t base = first & ~uint64_t(63); base < end; base += 64) {
        uint64_t bits = values.presenceOf(static_cast<uint32_t>(base >> 6));
        if (base < first) bits &= ~uint64_t(0) << (first - base);
        if (end - base < 64) bits &= (uint64_t(1) << (end - base)) - 1;
        if (bits) visit(static_cast<uint32_t>(base), bits);
    }
}

template <typename T> uint64_t presentIn(const ElementValues<T> &values, uint32_t first, uint32_t last)
{
    uint64_t count = 0;
    forBlocksIn(values, first, last, [&](uint32_t, uint64_t bits) { count += std::popcount(bits); });
    return count;
}

// A layer lists its points by ascending index, so they are consecutive when the ends say so.
inline bool consecutive(const std::vector<PointIndex> &points)
{
    return points.empty() || indexValue(points.back()) - indexValue(points.front()) == points.size() - 1;
}

// A stretch of a sorted list whose entries share a group.
template <typename Entry> struct Stretch {
    const Entry *begin = nullptr, *end = nullptr;
    bool empty() const { return begin == end; }
};

// The stretch of a sorted list whose entries have `group` equal to key, searched from `next`,
// which moves past it: groups are asked for in order.
template <typename Entry, typename Group>
Stretch<Entry> take(const std::vector<Entry> &list, size_t &next, Group group, uint32_t key)
{
    while (next < list.size() && group(list[next]) < key)
        ++next;
    Stretch<Entry> stretch{list.data() + next, list.data() + next};
    while (next < list.size() && group(list[next]) == key)
        ++next, ++stretch.end;
    return stretch;
}

// The part of a group that belongs to one store; a group is sorted by store.
template <typename Entry> Stretch<Entry> ofStore(Stretch<Entry> group, uint32_t store)
{
    const Entry *first =
        std::lower_bound(group.begin, group.end, store, [](const Entry &e, uint32_t key) { return e.store < key; });
    const Entry *after =
        std::upper_bound(first, group.end, store, [](uint32_t key, const Entry &e) { return key < e.store; });
    return {first, after};
}

// What the writer finds once for the object, and what its two passes read: the scene, the object
// and the layout it was read with are only read.
struct WriteIndex {
    WriteIndex(const Scene &owner, uint32_t index, ObjectFileError &failure)
        : scene(owner), object(owner.object(index)), objectIndex(index), layout(layoutOf(object)), error(failure)
    {
    }
    const Scene &scene;
    const Object &object;
    uint32_t objectIndex;
    const Lwo2Layout &layout;
    ObjectFileError &error;
    Places places;
    std::vector<const TagColumn *> columns;  // the file's tag types in its order, then the scene's others
    std::vector<PointEntry> pointEntries;
    std::vector<CornerEntry> cornerEntries;
    std::vector<TagEntry> tagEntries;
    std::unordered_map<std::string, uint32_t> mapIndex;  // key: type and name
    std::vector<uint8_t> listedSomewhere;                // by map: a layer lists it where its chunk is written
    std::vector<uint8_t> hasValues;                      // by map
    std::vector<uint32_t> densePointMaps, denseCornerMaps, denseTagStores;  // walked through the elements

    // Finds all of it; false with the error set when the object holds what LWO2 cannot.
    bool index();
    // Sets the error to what LWO2 cannot hold; false.
    bool refuse(std::string what);

private:
    bool ownPoint(PointIndex point) const;
    bool ownPolygon(PolygonIndex polygon) const;
    bool sparsePolygonValues() const;  // whether a sparse store of the object or scene holds polygon values
    bool indexMaps();
    bool indexTags();
};

}  // namespace modeller::lwo2
