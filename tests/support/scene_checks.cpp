/*
 * Looks for the first fault in an object's storage, the first difference between two objects, or
 * the first disagreement between what a command changed and what it reported. The answer is a
 * text, empty when nothing was found; the helpers follow the same convention, so the public
 * functions run them in turn and stop at the first text that is not empty. Their order matters,
 * because later steps index with sizes that earlier steps have compared. Two scenes are matched
 * through Placement, which turns scene indexes into places within a layer, while two snapshots of
 * one scene compare scene indexes directly.
 */
#include "support/scene_checks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "modeller/lwo2/lwo2_chunks.h"

namespace support {

namespace {

using namespace modeller;

std::string number(uint64_t value)
{
    return std::to_string(value);
}
std::string number(PointIndex point)
{
    return number(indexValue(point));
}
std::string number(PolygonIndex polygon)
{
    return number(indexValue(polygon));
}

// Gives for example WGHT "Weight". With "map " in front this is the group text of a snapshot, and
// changeMismatch spells the same text from the reported changes, so the two formats must stay
// alike.
std::string mapName(const VMap &map)
{
    return lwidText(map.type) + " \"" + map.name + "\"";
}

// the values of a map of dimension 0 have no storage, and memcmp takes no null
bool sameBits(const void *a, const void *b, size_t size)
{
    // Comparing bits rather than floats makes 0.0f and -0.0f differ and lets a NaN equal an
    // identical NaN.
    return size == 0 || std::memcmp(a, b, size) == 0;
}

// Where each point and polygon of an object stands in its layer, so that two scenes can be
// matched element by element.
struct Placement {
    // Both are indexed by scene index and hold the place within the layer. If a layer lists points
    // 4 and 5, point[5] is 1. An element that no layer of the object lists keeps kNone.
    std::vector<uint32_t> point, polygon;

    // The vectors span the whole scene, so an index from any object can be looked up. The indexes
    // in the layer lists are used unchecked here and must be below the scene's counts, which is
    // something sceneFaults tests.
    Placement(const Scene &scene, const Object &object)
        : point(scene.pointCount(), kNone), polygon(scene.polygonCount(), kNone)
    {
        for (const Layer &layer : object.layers) {
            for (uint32_t i = 0; i < layer.points.size(); ++i)
                point[indexValue(layer.points[i])] = i;
            for (uint32_t i = 0; i < layer.polygons.size(); ++i)
                polygon[indexValue(layer.polygons[i])] = i;
        }
    }
};

// --- the faults of one object ---

std::string layerFaults(const Scene &scene, uint32_t objectIndex, uint32_t layerIndex,
                        std::vector<uint8_t> &pointListed, std::vector<uint8_t> &polygonListed)
{
    // The caller passes the same two lists for each layer of the object, so after the last layer
    // they show which points and polygons were never listed.
    const Object &object = scene.object(objectIndex);
    const Layer &layer = object.layers[layerIndex];
    std::string where = "layer " + number(layerIndex) + ": ";
    // A parent is a layer number, not an index into the layers, so it has to be looked up. A
    // negative one means no parent and is accepted.
    if (layer.parent >= 0 && object.layerIndex(layer.parent) < 0)
        return where + "parent " + number(layer.parent) + " names no layer";

    for (PointIndex p : layer.points) {
        // The range is tested before the index is used to read the point.
        if (indexValue(p) >= scene.pointCount())
            return where + "lists point " + number(p) + " of " + number(scene.pointCount());
        const PointData &point = scene.point(p);
        // A point records its own object and layer, and the listing has to agree with both.
        if (point.object != objectIndex || point.layer != layerIndex)
            return where + "lists point " + number(p) + " of object " + number(point.object) + " layer " +
                   number(point.layer);
        // The increment yields the old count, so the first listing passes with 0 and the second is
        // caught with 1. The mark stays behind for the search for unlisted points in sceneFaults.
        if (pointListed[indexValue(p)]++) return where + "point " + number(p) + " is listed twice";
    }
    for (PolygonIndex q : layer.polygons) {
        if (indexValue(q) >= scene.polygonCount())
            return where + "lists polygon " + number(q) + " of " + number(scene.polygonCount());
        const PolygonData &polygon = scene.polygon(q);
        if (polygon.object != objectIndex || polygon.layer != layerIndex)
            return where + "lists polygon " + number(q) + " of object " + number(polygon.object) + " layer " +
                   number(polygon.layer);
        if (polygonListed[indexValue(q)]++) return where + "polygon " + number(q) + " is listed twice";
        for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
            PointIndex corner = scene.cornerPoint(q, c);
            // An unset corner has to be caught before it is used as a point index.
            if (corner == kNoPoint) return where + "polygon " + number(q) + " corner " + number(c) + " is no point";
            const PointData &point = scene.point(corner);
            if (point.object != objectIndex || point.layer != layerIndex)
                return where + "polygon " + number(q) + " corner " + number(c) + " is point " + number(corner) +
                       " of another layer";
        }
    }
    return {};
}

// Every text is indexed at its first place, and the index names nothing else.
std::string textFaults(const Object &object)
{
    // The views borrow the characters of the object's texts, which stay untouched while this map
    // lives.
    std::unordered_map<std::string_view, uint32_t> first;
    for (uint32_t i = 0; i < object.texts.size(); ++i) {
        // emplace leaves an existing entry alone, so a repeated text keeps its lowest place. For
        // the texts Skin, Bone, Skin the map holds Skin at 0 and Bone at 1, and the index must say
        // the same.
        first.emplace(object.texts[i], i);
        auto found = object.textIndex.find(object.texts[i]);
        if (found == object.textIndex.end() || found->second != first[object.texts[i]])
            return "tag text " + number(i) + " \"" + object.texts[i] + "\" is not indexed at its first place";
    }
    // Each text was found in the index above, so with equal sizes the index has no room for a text
    // the object lacks.
    if (object.textIndex.size() != first.size())
        return "the text index holds " + number(object.textIndex.size()) + " texts, the object " + number(first.size());
    return {};
}

// Tag columns belong to the scene, so this goes through the values of all its objects, not just
// the one being checked. The number of texts allowed comes from the object that owns the polygon.
std::string tagFaults(const Scene &scene)
{
    std::unordered_set<LWID> types;
    for (const TagColumn &column : scene.tagColumns()) {
        std::string where = "tag " + lwidText(column.type) + ": ";
        if (!types.insert(column.type).second) return where + "two columns";
        std::string fault;
        size_t visited = 0;
        // A return inside the callback only ends the visit of one value. The first fault is
        // therefore kept in a variable and the remaining visits do nothing but count.
        column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
            const PolygonIndex q{polygon};
            ++visited;
            if (!fault.empty()) return;
            // The polygon must exist before its object can be asked for its texts.
            if (polygon >= scene.polygonCount()) {
                fault = where + "a value on polygon " + number(q) + " of " + number(scene.polygonCount());
                return;
            }
            size_t texts = scene.object(scene.polygon(q).object).texts.size();
            // Only a column that is not numeric holds indexes into the texts. With a single text,
            // index 0 is the one valid value and 9 is reported as "text 9 of 1".
            if (!column.numeric && (*value == kNone || *value >= texts))
                fault = where + "polygon " + number(q) + " has text " + number(*value) + " of " + number(texts);
        });
        if (!fault.empty()) return fault;
        // The column's own count must agree with what a full walk finds.
        if (visited != column.values.count())
            return where + number(visited) + " values found, " + number(column.values.count()) + " counted";
    }
    return {};
}

// Checks the shape of each map first, then who owns its point values, its values on corners and
// its values kept off the corners, and compares the counts with those the map states.
std::string mapFaults(const Scene &scene, uint32_t objectIndex)
{
    std::unordered_set<std::string> keys;
    for (const VMap &map : scene.object(objectIndex).vmaps) {
        std::string where = "map " + mapName(map) + ": ";
        // Type and name together identify a map, so two maps may share a name if their types
        // differ.
        if (!keys.insert(lwo2::mapKey(map.type, map.name)).second) return where + "listed twice";
        // The sign is tested first, since the cast would turn a negative dimension into a large
        // positive one.
        if (map.dimension < 0 || uint32_t(map.dimension) > lwo2::kMaxDimension)
            return where + "dimension " + number(uint64_t(map.dimension));
        // Other code here reads as many floats per value as the dimension says, so both stores
        // must have exactly that width.
        if (map.points().width() != uint32_t(map.dimension) || map.corners().width() != uint32_t(map.dimension))
            return where + "values of another width than its dimension";
        auto ownPoint = [&](PointIndex p) {
            return indexValue(p) < scene.pointCount() && scene.point(p).object == objectIndex;
        };
        // ownPoint runs first and so guards the later read of the point's layer. The point need
        // not be a corner of the polygon; it only has to lie in the same layer of the same object.
        auto ownCorner = [&](PointIndex p, PolygonIndex q) {
            return ownPoint(p) && indexValue(q) < scene.polygonCount() && scene.polygon(q).object == objectIndex &&
                   scene.polygon(q).layer == scene.point(p).layer;
        };
        std::string fault;
        size_t visited = 0;
        map.points().forEach([&](uint32_t point, const float *) {
            const PointIndex p{point};
            ++visited;
            if (fault.empty() && !ownPoint(p)) fault = where + "a value on point " + number(p) + ", not the object's";
        });
        if (!fault.empty()) return fault;
        if (visited != map.pointValueCount())
            return where + number(visited) + " point values found, " + number(map.pointValueCount()) + " counted";
        // The counter starts again for the corners, and the values off the corners are added to it
        // in the last check of the loop.
        visited = 0;
        map.corners().forEach([&](uint32_t corner, const float *) {
            ++visited;
            if (!fault.empty()) return;
            if (corner >= scene.cornerCount()) {
                fault = where + "a value on corner " + number(corner) + " of " + number(scene.cornerCount());
                return;
            }
            // A corner value is stored under the corner's index, so its polygon and point are
            // recovered from the scene before their layers can be compared.
            PolygonIndex q = scene.cornerPolygon(CornerIndex{corner});
            PointIndex p = scene.pointIndex(scene.cornerHandle(CornerIndex{corner}));
            if (!ownCorner(p, q))
                fault = where + "a value on point " + number(p) + " of polygon " + number(q) + " outside its layer";
        });
        if (!fault.empty()) return fault;
        // These values carry their point and polygon themselves and have no corner index to look
        // up.
        for (size_t i = 0; i < map.offCornerValueCount(); ++i) {
            const VMap::OffCornerValue value = map.offCornerValue(i);
            if (!ownCorner(value.point, value.polygon))
                return where + "a value on point " + number(value.point) + " of polygon " + number(value.polygon) +
                       " outside its layer";
        }
        // The map's corner count covers both stores, so 1 value on a corner and 2 off the corners
        // must be counted as 3.
        if (visited + map.offCornerValueCount() != map.cornerValueCount())
            return where + number(visited) + " corner values found, " + number(map.cornerValueCount()) + " counted";
    }
    return {};
}

// --- the differences of two objects ---

std::string layerDifference(const Scene &a, const Layer &first, const Lwo2LayerLayout &fileA, const Placement &placeA,
                            const Scene &b, const Layer &second, const Lwo2LayerLayout &fileB, const Placement &placeB)
{
    if (first.number != second.number)
        return "number " + number(uint64_t(first.number)) + " and " + number(uint64_t(second.number));
    if (first.name != second.name) return "name \"" + first.name + "\" and \"" + second.name + "\"";
    if (first.flags != second.flags) return "flags " + number(first.flags) + " and " + number(second.flags);
    // The pivot is compared by its bits, like the positions below, so a change of sign on a zero
    // counts.
    if (!sameBits(&first.pivot, &second.pivot, sizeof first.pivot)) return "pivots differ";
    if (first.parent != second.parent) return "parents differ";
    if (fileA.extraHeader != fileB.extraHeader) return "the header's kept bytes differ";

    // Equal sizes are established before the loop, which uses one index for both lists. The
    // polygons and their corners below follow the same pattern.
    if (first.points.size() != second.points.size())
        return number(first.points.size()) + " and " + number(second.points.size()) + " points";
    for (size_t i = 0; i < first.points.size(); ++i)
        if (!sameBits(&a.point(first.points[i]).position, &b.point(second.points[i]).position, sizeof(Vec3f)))
            return "point " + number(i) + " moved";

    if (first.polygons.size() != second.polygons.size())
        return number(first.polygons.size()) + " and " + number(second.polygons.size()) + " polygons";
    for (size_t i = 0; i < first.polygons.size(); ++i) {
        const PolygonData &one = a.polygon(first.polygons[i]), &other = b.polygon(second.polygons[i]);
        std::string where = "polygon " + number(i) + ": ";
        if (one.type != other.type) return where + "type " + lwidText(one.type) + " and " + lwidText(other.type);
        if (one.flags != other.flags) return where + "flags " + number(one.flags) + " and " + number(other.flags);
        if (one.cornerCount != other.cornerCount)
            return where + number(one.cornerCount) + " and " + number(other.cornerCount) + " corners";
        // The same corner may have different scene indexes in the two scenes, so the places within
        // the layer are compared instead.
        for (uint32_t c = 0; c < one.cornerCount; ++c)
            if (placeA.point[indexValue(a.cornerPoint(first.polygons[i], c))] !=
                placeB.point[indexValue(b.cornerPoint(second.polygons[i], c))])
                return where + "corner " + number(c) + " differs";
    }
    return {};
}

// The text form of a tag value: none, a bare number, or a quoted text. The quotes keep the number
// 5 and the text "5" apart when two columns of different kinds are compared.
std::string tagText(const Scene &scene, const Object &object, PolygonIndex polygon, LWID type)
{
    uint32_t value = scene.tagValue(polygon, type);
    if (value == kNone) return "none";
    // The column is dereferenced only after a value was found, because the scene may have no
    // column of this type.
    if (scene.tagColumn(type)->numeric) return number(value);
    return "\"" + object.texts[value] + "\"";
}

// Needs layers and polygon lists of equal length in both objects, since it uses the same places in
// both. sceneDifference makes sure of that by comparing the structure first.
std::string tagDifference(const Scene &a, const Object &first, const Scene &b, const Object &second)
{
    std::vector<LWID> types;
    std::unordered_set<LWID> seen;
    // Collects the types of both scenes, each once, so that a tag found only in b is noticed too.
    // The order of the columns is kept, which keeps the reported difference stable.
    for (const Scene *scene : {&a, &b})
        for (const TagColumn &column : scene->tagColumns())
            if (seen.insert(column.type).second) types.push_back(column.type);
    for (LWID type : types) {
        const TagColumn *one = a.tagColumn(type), *other = b.tagColumn(type);
        bool sameKind = one && other && one->numeric == other->numeric;
        for (size_t l = 0; l < first.layers.size(); ++l)
            for (size_t i = 0; i < first.layers[l].polygons.size(); ++i) {
                PolygonIndex p = first.layers[l].polygons[i], q = second.layers[l].polygons[i];
                // Equal values in columns of the same kind need no text. For text indexes this
                // holds because sceneDifference has already found the text lists equal.
                if (sameKind && a.tagValue(p, type) == b.tagValue(q, type)) continue;
                // Values that differ are judged by what they stand for. If Skin is in the texts at
                // 0 and again at 2, the values 0 and 2 give the same text and are no difference.
                std::string was = tagText(a, first, p, type), is = tagText(b, second, q, type);
                if (was != is)
                    return "layer " + number(l) + " polygon " + number(i) + ": tag " + lwidText(type) + " " + was +
                           " and " + is;
            }
    }
    return {};
}

// The values of one map in the other scene, point by point and corner by corner.
std::string mapValueDifference(const Scene &a, const VMap &one, const Placement &placeA, const Scene &b,
                               const Object &second, const VMap &other)
{
    // Equal counts, and then each value of one found with the same bits in the other, are enough
    // to show the maps equal. A value only the other map has would upset a count or leave one of
    // this map's values without a partner.
    std::string where = "map " + mapName(one) + ": ";
    if (one.dimension != other.dimension)
        return where + "dimension " + number(uint64_t(one.dimension)) + " and " + number(uint64_t(other.dimension));
    if (one.pointValueCount() != other.pointValueCount())
        return where + number(one.pointValueCount()) + " and " + number(other.pointValueCount()) + " point values";
    if (one.cornerValueCount() != other.cornerValueCount())
        return where + number(one.cornerValueCount()) + " and " + number(other.cornerValueCount()) + " polygon values";
    size_t bytes = sizeof(float) * static_cast<size_t>(one.dimension);
    // Goes from a scene index in a to the element at the same layer and place in the second
    // object. For the first point of layer 0 it gives second.layers[0].points[0], whatever its
    // scene index is.
    auto otherPoint = [&](PointIndex p) { return second.layers[a.point(p).layer].points[placeA.point[indexValue(p)]]; };
    auto otherPolygon = [&](PolygonIndex q) {
        return second.layers[a.polygon(q).layer].polygons[placeA.polygon[indexValue(q)]];
    };
    std::string difference;
    one.points().forEach([&](uint32_t p, const float *mine) {
        // A null result means the other map has no value there, which counts as a difference.
        const float *value = other.pointValue(otherPoint(PointIndex{p}));
        if (difference.empty() && (!value || !sameBits(mine, value, bytes)))
            difference = where + "the value of point " + number(placeA.point[p]) + " differs";
    });
    // Finds the other value by point and polygon, not by how it is stored, and serves both the
    // values on corners and those off them.
    auto compareCorner = [&](PointIndex p, PolygonIndex q, const float *mine) {
        const float *value = other.cornerValue(b, otherPoint(p), otherPolygon(q));
        if (difference.empty() && (!value || !sameBits(mine, value, bytes)))
            difference = where + "the value of point " + number(placeA.point[indexValue(p)]) + " on polygon " +
                         number(placeA.polygon[indexValue(q)]) + " differs";
    };
    one.corners().forEach([&](uint32_t corner, const float *mine) {
        compareCorner(a.pointIndex(a.cornerHandle(CornerIndex{corner})), a.cornerPolygon(CornerIndex{corner}), mine);
    });
    for (size_t i = 0; i < one.offCornerValueCount(); ++i) {
        const VMap::OffCornerValue value = one.offCornerValue(i);
        compareCorner(value.point, value.polygon, value.value);
    }
    return difference;
}

// Pairs the maps by type and name, so their order in the two objects does not matter.
std::string mapDifference(const Scene &a, const Object &first, const Placement &placeA, const Scene &b,
                          const Object &second)
{
    std::unordered_map<std::string, const VMap *> others;
    for (const VMap &map : second.vmaps)
        others.emplace(lwo2::mapKey(map.type, map.name), &map);
    for (const VMap &map : first.vmaps) {
        auto found = others.find(lwo2::mapKey(map.type, map.name));
        if (found == others.end()) return "map " + mapName(map) + " is missing";
        std::string difference = mapValueDifference(a, map, placeA, b, second, *found->second);
        if (!difference.empty()) return difference;
        // Matched maps are taken out, so whatever remains after the loop exists only in the second
        // object.
        others.erase(found);
    }
    // With several new maps the one named is arbitrary, as the container has no fixed order.
    if (!others.empty()) return "map " + mapName(*others.begin()->second) + " is new";
    return {};
}

std::string keptDifference(const Lwo2Layout &first, const Lwo2Layout &second)
{
    if (first.keptChunks.size() != second.keptChunks.size())
        return number(first.keptChunks.size()) + " and " + number(second.keptChunks.size()) + " kept chunks";
    for (size_t i = 0; i < first.keptChunks.size(); ++i) {
        const KeptChunk &one = first.keptChunks[i], &other = second.keptChunks[i];
        // A chunk's place among the layers counts as well as its bytes. The message gives the id
        // and the place but not the body.
        if (one.id != other.id || one.layersBefore != other.layersBefore || one.body != other.body)
            return "kept chunk " + number(i) + ": " + lwidText(one.id) + " after " + number(one.layersBefore) +
                   " layers and " + lwidText(other.id) + " after " + number(other.layersBefore);
    }
    return {};
}

// The layers with their points and polygons, then the kept chunks.
std::string structureDifference(const Scene &a, const Object &first, const Placement &placeA, const Scene &b,
                                const Object &second, const Placement &placeB)
{
    // The loop below indexes both objects by the same layer number, and so do the later tag and
    // map comparisons, so the counts have to agree first.
    if (first.layers.size() != second.layers.size())
        return number(first.layers.size()) + " and " + number(second.layers.size()) + " layers";
    for (size_t l = 0; l < first.layers.size(); ++l) {
        std::string difference = layerDifference(a, first.layers[l], layoutOf(first).layer(uint32_t(l)), placeA, b,
                                                 second.layers[l], layoutOf(second).layer(uint32_t(l)), placeB);
        if (!difference.empty()) return "layer " + number(l) + ": " + difference;
    }
    return keptDifference(layoutOf(first), layoutOf(second));
}

// The first texts of b are the texts of a.
std::string textDifference(const Object &first, const Object &second)
{
    for (size_t i = 0; i < first.texts.size() && i < second.texts.size(); ++i)
        if (first.texts[i] != second.texts[i])
            return "tag text " + number(i) + " \"" + first.texts[i] + "\" and \"" + second.texts[i] + "\"";
    if (first.texts.size() > second.texts.size())
        return number(first.texts.size()) + " and " + number(second.texts.size()) + " tag texts";
    return {};
}

// What happened to one group, that is one tag type or one vertex map. A replaced value counts as
// set.
struct Counted {
    uint32_t set = 0, removed = 0;
    bool created = false;
};

// For example "tag SURF: changed 1 set, 0 removed". It puts the space after `what` itself.
std::string describe(const std::string &what, const Counted &counted)
{
    return what + " " + number(counted.set) + " set, " + number(counted.removed) + " removed" +
           (counted.created ? ", created" : "");
}

// Counts, per group, the values set and removed from one sorted list to the other, walking both
// at once; `same` tells whether a value is the one it was.
template <typename Value, typename Same>
void countChanges(const std::vector<Value> &was, const std::vector<Value> &is, Same same,
                  std::map<std::string, Counted> &changed)
{
    // Both lists must be sorted by key. A key only in `was` is a removal, a key only in `is` is a
    // set, and a key in both is a set if the value differs. Going from A, B to B, C with B altered
    // gives 1 removed and 2 set.
    auto wasAt = was.begin(), isAt = is.begin();
    while (wasAt != was.end() || isAt != is.end()) {
        if (isAt == is.end() || (wasAt != was.end() && wasAt->key() < isAt->key())) {
            ++changed[(wasAt++)->group].removed;
        } else if (wasAt == was.end() || isAt->key() < wasAt->key()) {
            ++changed[(isAt++)->group].set;
        } else {
            // A group gets an entry only when something is counted for it, so an unchanged group
            // stays out of the map. changeMismatch depends on this.
            if (!same(*wasAt, *isAt)) ++changed[isAt->group].set;
            ++wasAt, ++isAt;
        }
    }
}

}  // namespace

// Tests the object's index, then its layers, unlisted elements, foreground, texts, tags and maps.
// The tag check covers the whole scene, so a bad tag on another object's polygon is reported here
// too.
std::string sceneFaults(const Scene &scene, uint32_t objectIndex)
{
    if (objectIndex >= scene.objectCount()) return "no object " + number(objectIndex);
    const Object &object = scene.object(objectIndex);

    // every point and polygon of the object is listed once, in its own layer
    std::vector<uint8_t> pointListed(scene.pointCount()), polygonListed(scene.polygonCount());
    for (uint32_t l = 0; l < object.layers.size(); ++l) {
        std::string fault = layerFaults(scene, objectIndex, l, pointListed, polygonListed);
        if (!fault.empty()) return fault;
    }
    // layerFaults has shown that listed elements belong to this object, so one of its own points
    // without a mark is in none of its layers.
    for (PointIndex p{0}; indexValue(p) < scene.pointCount(); ++p)
        if (scene.point(p).object == objectIndex && !pointListed[indexValue(p)])
            return "point " + number(p) + " is in no layer";
    for (PolygonIndex q{0}; indexValue(q) < scene.polygonCount(); ++q)
        if (scene.polygon(q).object == objectIndex && !polygonListed[indexValue(q)])
            return "polygon " + number(q) + " is in no layer";
    // The foreground holds indexes into the layers, unlike a parent, which is a layer number.
    for (uint32_t layer : object.foreground)
        if (layer >= object.layers.size()) return "foreground layer " + number(layer) + " does not exist";

    std::string fault = textFaults(object);
    if (fault.empty()) fault = tagFaults(scene);
    if (fault.empty()) fault = mapFaults(scene, objectIndex);
    return fault;
}

// The object indexes and the layer lists are used without range checks, so both objects should
// have passed sceneFaults. Structure comes first because the tag and map comparisons index b with
// places taken from a, and texts come before tags because equal text indexes are then equal texts.
std::string sceneDifference(const Scene &a, uint32_t objectA, const Scene &b, uint32_t objectB)
{
    const Object &first = a.object(objectA), &second = b.object(objectB);
    Placement placeA(a, first), placeB(b, second);
    std::string difference = structureDifference(a, first, placeA, b, second, placeB);
    // textDifference accepts extra texts at the end of the second object, so equality needs this
    // test of the counts.
    if (difference.empty() && first.texts.size() != second.texts.size())
        difference = number(first.texts.size()) + " and " + number(second.texts.size()) + " tag texts";
    if (difference.empty()) difference = textDifference(first, second);
    if (difference.empty()) difference = tagDifference(a, first, b, second);
    if (difference.empty()) difference = mapDifference(a, first, placeA, b, second);
    return difference;
}

// Copies the contents, so later changes to the scene leave the snapshot as it was. Positions and
// polygons go into flat lists in the order the layers list them.
SceneSnapshot snapshot(const Scene &scene, uint32_t objectIndex)
{
    const Object &object = scene.object(objectIndex);
    SceneSnapshot taken;
    for (const Layer &layer : object.layers) {
        taken.layers.push_back(layer);
        for (PointIndex p : layer.points)
            taken.positions.push_back(scene.point(p).position);
        for (PolygonIndex q : layer.polygons) {
            const PolygonData &polygon = scene.polygon(q);
            taken.polygons.push_back({polygon.type, polygon.flags, {}});
            for (uint32_t c = 0; c < polygon.cornerCount; ++c)
                taken.polygons.back().corners.push_back(scene.cornerPoint(q, c));
        }
    }
    taken.texts.assign(object.texts.begin(), object.texts.end());
    taken.layout = layoutOf(object);

    for (const TagColumn &column : scene.tagColumns())
        column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
            const PolygonIndex q{polygon};
            // A column holds the tags of all objects, so those of other objects are filtered out,
            // after the range test that makes reading the polygon possible.
            if (polygon < scene.polygonCount() && scene.polygon(q).object == objectIndex)
                taken.tags.push_back({"tag " + lwidText(column.type), q, *value});
        });
    for (const VMap &map : object.vmaps) {
        std::string group = "map " + mapName(map);
        // The group is recorded even for a map without values, otherwise creating or deleting an
        // empty map would go unnoticed.
        taken.maps.push_back(group);
        // The cast comes before the shift because the point needs 64 bits to move up by 32. Point
        // 1 on polygon 0 becomes 4294967296. The braces around the two pointers build the vector
        // from that range of floats, one per dimension.
        auto add = [&](PointIndex p, PolygonIndex q, const float *value) {
            taken.mapValues.push_back(
                {group, uint64_t(indexValue(p)) << 32 | indexValue(q), {value, value + map.dimension}});
        };
        map.points().forEach([&](uint32_t p, const float *value) { add(PointIndex{p}, kNoPolygon, value); });
        map.corners().forEach([&](uint32_t corner, const float *value) {
            add(scene.pointIndex(scene.cornerHandle(CornerIndex{corner})), scene.cornerPolygon(CornerIndex{corner}),
                value);
        });
        // These get the same kind of key as the values on corners, so a value that merely moves
        // from one store to the other is no change.
        for (size_t i = 0; i < map.offCornerValueCount(); ++i) {
            const VMap::OffCornerValue value = map.offCornerValue(i);
            add(value.point, value.polygon, value.value);
        }
    }
    // countChanges walks the tags and map values in key order, and set_difference needs sorted map
    // names.
    std::sort(taken.tags.begin(), taken.tags.end(), [](auto &a, auto &b) { return a.key() < b.key(); });
    std::sort(taken.mapValues.begin(), taken.mapValues.end(), [](auto &a, auto &b) { return a.key() < b.key(); });
    std::sort(taken.maps.begin(), taken.maps.end());
    return taken;
}

// Both snapshots must come from the same object of the same scene, since elements are matched by
// scene index. What must stay the same is checked first, then the real changes are counted per
// group and compared with the report in both directions.
std::string changeMismatch(const SceneSnapshot &before, const SceneSnapshot &after,
                           const std::vector<EditChange> &changes)
{
    // what no edit can touch; the selection is not the scene's content, and texts are only added
    std::string where = "beyond its edits: ";
    if (before.layers.size() != after.layers.size()) return where + "the layers differ";
    for (size_t l = 0; l < before.layers.size(); ++l) {
        const Layer &one = before.layers[l], &other = after.layers[l];
        if (one.number != other.number || one.name != other.name || one.flags != other.flags ||
            !sameBits(&one.pivot, &other.pivot, sizeof one.pivot) || one.parent != other.parent ||
            one.points != other.points || one.polygons != other.polygons ||
            before.layout.layer(uint32_t(l)).extraHeader != after.layout.layer(uint32_t(l)).extraHeader)
            return where + "layer " + number(l) + " differs";
    }
    // The layers list the same points and polygons in both snapshots by now, so the flat lists
    // have equal lengths and one index fits both.
    for (size_t i = 0; i < before.positions.size(); ++i)
        if (!sameBits(&before.positions[i], &after.positions[i], sizeof(Vec3f)))
            return where + "point " + number(i) + " of the object moved";
    for (size_t i = 0; i < before.polygons.size(); ++i)
        if (before.polygons[i].type != after.polygons[i].type || before.polygons[i].flags != after.polygons[i].flags ||
            before.polygons[i].corners != after.polygons[i].corners)
            return where + "polygon " + number(i) + " of the object differs";
    // The size is tested first because std::equal reads as many texts from `after` as `before`
    // holds.
    if (after.texts.size() < before.texts.size() ||
        !std::equal(before.texts.begin(), before.texts.end(), after.texts.begin()))
        return where + "the tag texts differ";
    const std::vector<KeptChunk> &keptBefore = before.layout.keptChunks, &keptAfter = after.layout.keptChunks;
    // Runs to the end of the longer list, and the two size tests come first so that neither list
    // is read past its end.
    for (size_t i = 0; i < keptBefore.size() || i < keptAfter.size(); ++i)
        if (i >= keptBefore.size() || i >= keptAfter.size() || keptBefore[i].id != keptAfter[i].id ||
            keptBefore[i].body != keptAfter[i].body)
            return where + "kept chunk " + number(i) + " differs";

    // what changed, by tag type and by map, named as the host's report names it; a value put back,
    // bit for bit, is no change
    std::map<std::string, Counted> changed;
    // Comparing text indexes is enough here, since the old texts were just shown to keep their
    // places.
    countChanges(
        before.tags, after.tags, [](auto &a, auto &b) { return a.value == b.value; }, changed);
    countChanges(
        before.mapValues, after.mapValues,
        [](auto &a, auto &b) {
            return a.value.size() == b.value.size() &&
                   sameBits(a.value.data(), b.value.data(), sizeof(float) * a.value.size());
        },
        changed);
    std::vector<std::string> created, gone;
    std::set_difference(after.maps.begin(), after.maps.end(), before.maps.begin(), before.maps.end(),
                        std::back_inserter(created));
    std::set_difference(before.maps.begin(), before.maps.end(), after.maps.begin(), after.maps.end(),
                        std::back_inserter(gone));
    // A map that vanished is a mismatch whatever the report says, so it is returned before the
    // counts are compared.
    if (!gone.empty()) return gone.front() + " is gone";
    // This also gives a new map without values an entry, so its creation has to be reported.
    for (const std::string &map : created)
        changed[map].created = true;

    std::map<std::string, Counted> reported;
    for (const EditChange &change : changes) {
        std::string group =
            change.isTag ? "tag " + lwidText(change.type) : "map " + lwidText(change.type) + " \"" + change.map + "\"";
        // A second entry would overwrite the first, so a repeated group is refused even if its
        // counts are zero.
        if (reported.count(group)) return "the report names " + group + " twice";
        reported[group] = {change.set, change.removed, change.mapCreated};
    }
    // A group missing from the report is compared with zero counts. Entries in `changed` have at
    // least one count or the created flag, so an unreported change cannot pass.
    for (const auto &[group, counted] : changed) {
        auto found = reported.find(group);
        Counted said = found == reported.end() ? Counted{} : found->second;
        if (said.set != counted.set || said.removed != counted.removed || said.created != counted.created)
            return describe(group + ": changed", counted) + "; reported" + describe("", said);
    }
    // The opposite direction: a reported group that did not change. A report of 0 set and 0
    // removed claims nothing and is accepted.
    for (const auto &[group, said] : reported)
        if (!changed.count(group) && (said.set || said.removed || said.created))
            return describe(group + ": reported", said) + "; nothing changed";
    return {};
}

}  // namespace support
