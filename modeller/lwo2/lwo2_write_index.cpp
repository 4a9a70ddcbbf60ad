/*
 * Builds the lookup data for writing one object: polygon spans and local places first, then the
 * map entries, then the tag entries, since the later steps read the places the first one fills.
 * Values in sparse stores become sorted lists of entries; dense stores are only noted by number,
 * and dense maps are checked by counting. A map value that does not belong to the object stops the
 * work with an error, while tag values on other objects' polygons are passed over. The lists are
 * appended to and not cleared, so index() is to be called once per WriteIndex.
 */
#include "modeller/lwo2/lwo2_write_index.h"

#include <tuple>

#include "modeller/lwo2/lwo2_chunks.h"

namespace modeller::lwo2 {

namespace {

// Sorts by the tuple `key` makes of an entry. The linear check first spares the sort when the
// entries were already gathered in order. std::sort is not stable, so entries with equal keys may
// end in any order.
template <typename Entry, typename Key> void sortBy(std::vector<Entry> &list, Key key)
{
    auto less = [&](const Entry &a, const Entry &b) { return key(a) < key(b); };
    if (!std::is_sorted(list.begin(), list.end(), less)) std::sort(list.begin(), list.end(), less);
}

}  // namespace

// Callers return its result directly, so a refusal ends index() at once with the message left in
// the error object given to the constructor.
bool WriteIndex::refuse(std::string what)
{
    return fail(error, ObjectFileStatus::Unwritable, 0, std::move(what));
}

bool WriteIndex::index()
{
    // Sized for the whole scene, because it is looked up by scene index; points of other objects
    // keep kNone.
    places.localPoint.assign(scene.pointCount(), kNone);
    for (uint32_t l = 0; l < object.layers.size(); ++l) {
        const Layer &layer = object.layers[l];
        for (uint32_t i = 0; i < layer.points.size(); ++i)
            places.localPoint[indexValue(layer.points[i])] = i;
        // Each round takes the longest run of one polygon type. Types A A B give the spans 0..2
        // and 2..3, `end` being one past the last.
        for (uint32_t begin = 0, end; begin < layer.polygons.size(); begin = end) {
            const PolygonData *last = &scene.polygon(layer.polygons[begin]);
            const uint32_t firstCorner = indexValue(last->firstCorner);
            bool consecutive = true;
            for (end = begin + 1; end < layer.polygons.size(); ++end) {
                const PolygonData &data = scene.polygon(layer.polygons[end]);
                if (data.type != last->type) break;
                // Both the polygon numbers and their corners must follow on: after a polygon with
                // first corner 10 and 4 corners, the next must start at corner 14. One gap clears
                // the flag for the rest of the span.
                consecutive = consecutive && layer.polygons[end] == layer.polygons[end - 1] + 1 &&
                              data.firstCorner == last->firstCorner + last->cornerCount;
                // Moved on only after the type test, so when the loop ends `last` is the span's
                // final polygon and gives the corner end below.
                last = &data;
            }
            // Without `consecutive` the two corner bounds may enclose corners of other polygons,
            // so they can be used only when it is set.
            places.spans.push_back(
                {l, begin, end, consecutive, firstCorner, indexValue(last->firstCorner + last->cornerCount)});
        }
    }

    // only the entries of sparse stores look a polygon's place up, so a file of bare polygons
    // costs the writer nothing per polygon
    if (sparsePolygonValues()) {
        places.localPolygon.assign(scene.polygonCount(), kNone);
        places.spanOf.assign(scene.polygonCount(), kNone);
        for (uint32_t spanIndex = 0; spanIndex < places.spans.size(); ++spanIndex) {
            const Places::Span &span = places.spans[spanIndex];
            const Layer &layer = object.layers[span.layer];
            for (uint32_t i = span.begin; i < span.end; ++i) {
                places.localPolygon[indexValue(layer.polygons[i])] = i;
                places.spanOf[indexValue(layer.polygons[i])] = spanIndex;
            }
        }
    }
    return indexMaps() && indexTags();
}

// Must be true whenever indexMaps() or indexTags() will look up spanOf or localPolygon, which
// otherwise stay empty. Off-corner values count even for a map whose corners are dense.
bool WriteIndex::sparsePolygonValues() const
{
    for (const VMap &map : object.vmaps)
        if ((!map.corners().isDense() && map.corners().count() > 0) || map.offCornerValueCount() > 0) return true;
    for (const TagColumn &column : scene.tagColumns())
        if (!column.values.isDense() && column.values.count() > 0) return true;
    return false;
}

// The range test comes first, so kNoPoint is turned down before the scene is asked for it.
bool WriteIndex::ownPoint(PointIndex point) const
{
    return indexValue(point) < scene.pointCount() && scene.point(point).object == objectIndex;
}
bool WriteIndex::ownPolygon(PolygonIndex polygon) const
{
    return indexValue(polygon) < scene.polygonCount() && scene.polygon(polygon).object == objectIndex;
}

bool WriteIndex::indexMaps()
{
    listedSomewhere.assign(object.vmaps.size(), 0);
    hasValues.assign(object.vmaps.size(), 0);
    // the sparse stores' entries counted first, so that their lists are sized once
    size_t points = 0, corners = 0;
    for (const VMap &map : object.vmaps) {
        points += map.points().isDense() ? 0 : map.points().count();
        corners += (map.corners().isDense() ? 0 : map.corners().count()) + map.offCornerValueCount();
    }
    pointEntries.reserve(points);
    cornerEntries.reserve(corners);
    for (uint32_t m = 0; m < object.vmaps.size(); ++m) {
        const VMap &map = object.vmaps[m];
        // emplace keeps an earlier entry, so of two maps with the same type and name the first is
        // the one found.
        mapIndex.emplace(mapKey(map.type, map.name), m);
        hasValues[m] = map.pointValueCount() + map.cornerValueCount() > 0;

        // a dense store is walked through the object's elements, so it must hold no others
        size_t own = 0;
        if (map.points().isDense()) densePointMaps.push_back(m);
        if (map.corners().isDense()) denseCornerMaps.push_back(m);
        if (map.points().isDense()) {
            // the object's points below the arrays' reach; layers list theirs by ascending index
            for (const Layer &layer : object.layers) {
                // Points 5 to 9 are five with ends 4 apart, so they are counted in blocks over
                // 5..10 without a lookup per point.
                if (consecutive(layer.points)) {
                    if (!layer.points.empty())
                        own += presentIn(map.points(), indexValue(layer.points.front()),
                                         indexValue(layer.points.back()) + 1);
                    continue;
                }
                for (PointIndex point : layer.points) {
                    if (indexValue(point) >= map.points().size()) break;
                    own += map.points().find(indexValue(point)) != nullptr;
                }
            }
        } else {
            map.points().forEach([&](uint32_t element, const float *value) {
                const PointIndex point{element};
                if (!ownPoint(point)) return;
                ++own;
                // The entry keeps the pointer, not the floats, so the values must stay in place as
                // long as the list is used.
                pointEntries.push_back({scene.point(point).layer, m, places.localPoint[element], value});
            });
        }
        // `own` counts only values on this object's points; 9 out of a count of 10 means one lies
        // elsewhere.
        if (own != map.points().count())
            return refuse("map \"" + map.name + "\" has a value on a point of another object");

        own = 0;
        auto outside = [&] {
            return refuse("map \"" + map.name + "\" has a per-polygon value outside the polygon's layer");
        };
        if (map.corners().isDense()) {
            for (const Places::Span &span : places.spans) {
                if (span.consecutive) {
                    own += presentIn(map.corners(), span.firstCorner, span.cornerEnd);
                    continue;
                }
                const Layer &layer = object.layers[span.layer];
                for (uint32_t i = span.begin; i < span.end; ++i) {
                    const PolygonData &data = scene.polygon(layer.polygons[i]);
                    if (indexValue(data.firstCorner) >= map.corners().size()) break;
                    for (uint32_t c = 0; c < data.cornerCount; ++c)
                        own += map.corners().find(indexValue(data.firstCorner + c)) != nullptr;
                }
            }
        } else {
            map.corners().forEach([&](uint32_t element, const float *value) {
                const CornerIndex corner{element};
                PolygonIndex polygon = scene.cornerPolygon(corner);
                // A skipped corner leaves `own` short of the store's count, which refuses the map
                // after the walk.
                if (!ownPolygon(polygon)) return;
                ++own;
                const PolygonData &data = scene.polygon(polygon);
                cornerEntries.push_back(
                    {places.spanOf[indexValue(polygon)], m, places.localPolygon[indexValue(polygon)],
                     element - indexValue(data.firstCorner),
                     places.localPoint[indexValue(scene.pointIndex(scene.cornerHandle(corner)))], value});
            });
        }
        if (own != map.corners().count()) return outside();
        // a value off the polygon's corners goes after them
        for (size_t i = 0; i < map.offCornerValueCount(); ++i) {
            const VMap::OffCornerValue value = map.offCornerValue(i);
            // Ownership is tested before the layers are compared, as that reads both elements. The
            // layers must match because the entry holds the point's place within a layer, which
            // would name a different point in another one.
            if (!ownPoint(value.point) || !ownPolygon(value.polygon) ||
                scene.point(value.point).layer != scene.polygon(value.polygon).layer)
                return outside();
            cornerEntries.push_back(
                {places.spanOf[indexValue(value.polygon)], m, places.localPolygon[indexValue(value.polygon)],
                 scene.polygon(value.polygon).cornerCount, places.localPoint[indexValue(value.point)], value.value});
        }
    }
    // Group first, then store: take() cuts out a layer's or span's stretch and ofStore() searches
    // it by binary search, so both depend on this order.
    sortBy(pointEntries, [](const PointEntry &e) { return std::tuple(e.layer, e.store, e.point); });
    sortBy(cornerEntries,
           [](const CornerEntry &e) { return std::tuple(e.span, e.store, e.polygon, e.corner, e.point); });

    // a VMAD record goes with the layer's polygons, so a layer without any writes none
    for (uint32_t l = 0; l < object.layers.size(); ++l)
        for (const LayerMapRecord &record : layout.layer(l).fileMaps) {
            auto found = mapIndex.find(mapKey(record.type, record.name));
            // Records naming a map the object no longer has are passed over. A map left at 0 here
            // is listed by no layer that would write it.
            if (found != mapIndex.end() && (record.chunk == kVmap || !object.layers[l].polygons.empty()))
                listedSomewhere[found->second] = 1;
        }
    return true;
}

bool WriteIndex::indexTags()
{
    const std::vector<LWID> &tagOrder = layout.tagOrder;
    for (LWID type : tagOrder)
        if (const TagColumn *column = scene.tagColumn(type)) columns.push_back(column);
    // Types the file's order lacks go after those it has, in the scene's order.
    for (const TagColumn &column : scene.tagColumns())
        if (std::find(tagOrder.begin(), tagOrder.end(), column.type) == tagOrder.end()) columns.push_back(&column);
    // An entry's `store` is this place in `columns`, so the vector has to be complete before the
    // walk.
    for (uint32_t order = 0; order < columns.size(); ++order) {
        const TagColumn &column = *columns[order];
        if (column.values.isDense()) {
            denseTagStores.push_back(order);
            continue;
        }
        column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
            // Tag columns belong to the scene and may cover several objects, so a foreign polygon
            // is skipped here and not refused as in the maps.
            if (ownPolygon(PolygonIndex{polygon}))
                tagEntries.push_back({places.spanOf[polygon], order, places.localPolygon[polygon], *value});
        });
    }
    sortBy(tagEntries, [](const TagEntry &e) { return std::tuple(e.span, e.store, e.polygon); });
    return true;
}

}  // namespace modeller::lwo2
