/*
 * Appends objects, layers, points and polygons to scene-wide lists and answers look-ups of
 * corners, tags and vertex maps on them. An element's index is the length of its list just before
 * it is added, and its handle encodes that index, so positions must not shift while handles are in
 * use. Layers list their elements by the same indices. Tag values live in a column per tag type,
 * where a non-numeric value is an index into the texts of the polygon's own object. Before a read
 * that may fail, take extent(); rollBack() then cuts the lists back to those lengths.
 */
#include "modeller/scene/scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "modeller/scene/large_arrays.h"

namespace modeller {

// --- Object ---

uint32_t Object::internText(std::string_view text)
{
    auto found = textIndex.find(std::string(text));
    if (found != textIndex.end()) return found->second;
    uint32_t index = static_cast<uint32_t>(texts.size());
    texts.emplace_back(text);
    textIndex.emplace(texts.back(), index);
    return index;
}

int Object::layerIndex(int number) const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].number == number) return static_cast<int>(i);
    return -1;
}

// Sorts a copy, so the stored list keeps its own order. With layers 0, 1 and 2 numbered 5, 1 and
// 3, all in the foreground, the result is 1, 2, 0.
std::vector<uint32_t> Object::foregroundInHostOrder() const
{
    std::vector<uint32_t> ordered = foreground;
    std::sort(ordered.begin(), ordered.end(),
              [&](uint32_t a, uint32_t b) { return layers[a].number < layers[b].number; });
    return ordered;
}

// --- Scene ---

uint32_t Scene::addObject(std::string filename, std::string altName)
{
    objects_.emplace_back();
    objects_.back().filename = std::move(filename);
    objects_.back().altName = std::move(altName);
    return objectCount() - 1;
}

uint32_t Scene::addLayer(uint32_t object, int number)
{
    Object &owner = objects_[object];
    owner.layers.emplace_back();
    owner.layers.back().number = number;
    uint32_t index = static_cast<uint32_t>(owner.layers.size() - 1);
    // An object with an empty foreground takes the new layer into it, so its first layer starts
    // out there.
    if (owner.foreground.empty()) owner.foreground.push_back(index);
    return index;
}

PointIndex Scene::addPoint(uint32_t object, uint32_t layer, Vec3f position)
{
    PointIndex index{pointCount()};
    points_.push_back({position, object, layer, false});
    objects_[object].layers[layer].points.push_back(index);
    return index;
}

// The corners are appended in one run, as ready-made handles, so corners() can return a view
// without converting them. Adding a polygon may move that storage and end views taken earlier.
PolygonIndex Scene::addPolygon(uint32_t object, uint32_t layer, LWID type, std::span<const PointIndex> corners,
                               uint16_t flags)
{
    PolygonIndex index{polygonCount()};
    CornerIndex first{static_cast<uint32_t>(corners_.size())};
    for (PointIndex point : corners)
        corners_.push_back(pointHandle(point));
    polygons_.push_back({type, first, static_cast<uint32_t>(corners.size()), object, layer, flags, false});
    objects_[object].layers[layer].polygons.push_back(index);
    return index;
}

namespace {

// grows geometrically, so that many small reservations do not copy the elements each time
template <typename T> void reserveMore(std::vector<T> &list, size_t more)
{
    // With room for 1000, 990 used and 20 more wanted, this asks for 1500 rather than 1010.
    if (list.size() + more > list.capacity()) reserveLarge(list, std::max(list.size() + more, list.capacity() * 3 / 2));
}

}  // namespace

void Scene::reserve(size_t points, size_t polygons, size_t corners)
{
    reserveMore(points_, points);
    reserveMore(polygons_, polygons);
    reserveMore(corners_, corners);
}

Scene::Extent Scene::extent() const
{
    return {objectCount(), pointCount(), polygonCount(), cornerCount(), static_cast<uint32_t>(columns_.size())};
}

void Scene::rollBack(const Extent &extent)
{
    while (objects_.size() > extent.objects)
        objects_.pop_back();
    points_.resize(extent.points);
    polygons_.resize(extent.polygons);
    corners_.resize(extent.corners);
    // Columns go from the back only, so the positions columnIndex_ holds for the remaining ones
    // stay right. The type is read before its column is popped.
    while (columns_.size() > extent.tagColumns) {
        columnIndex_.erase(columns_.back().type);
        columns_.pop_back();
    }
    // Otherwise a polygon added later under a reused index would inherit the old tag.
    for (TagColumn &column : columns_)
        column.values.removeFrom(extent.polygons);
}

std::span<const LWPntID> Scene::corners(PolygonIndex polygon) const
{
    const PolygonData &data = polygons_[indexValue(polygon)];
    return {corners_.data() + indexValue(data.firstCorner), data.cornerCount};
}

PointIndex Scene::cornerPoint(PolygonIndex polygon, uint32_t corner) const
{
    return pointIndex(corners(polygon)[corner]);
}

// The corner must exist in the scene. With polygons starting at 0, 4 and 4, the second without
// corners, corner 5 finds the end, and one back is polygon 2; the empty one is passed over.
PolygonIndex Scene::cornerPolygon(CornerIndex corner) const
{
    // polygons hold their corners in polygon order, so the last one starting at or before it
    auto after = std::upper_bound(polygons_.begin(), polygons_.end(), corner,
                                  [](CornerIndex at, const PolygonData &polygon) { return at < polygon.firstCorner; });
    return PolygonIndex{static_cast<uint32_t>(after - polygons_.begin()) - 1};
}

TagColumn *Scene::tagColumn(LWID type)
{
    auto found = columnIndex_.find(type);
    return found == columnIndex_.end() ? nullptr : &columns_[found->second];
}

const TagColumn *Scene::tagColumn(LWID type) const
{
    auto found = columnIndex_.find(type);
    return found == columnIndex_.end() ? nullptr : &columns_[found->second];
}

// `numeric` counts only when the column is made; an existing column keeps its kind.
TagColumn &Scene::ensureTagColumn(LWID type, bool numeric)
{
    if (TagColumn *column = tagColumn(type)) return *column;
    columnIndex_.emplace(type, static_cast<uint32_t>(columns_.size()));
    return columns_.emplace_back(type, numeric);
}

uint32_t Scene::tagValue(PolygonIndex polygon, LWID type) const
{
    const TagColumn *column = tagColumn(type);
    return column ? column->value(polygon) : kNone;
}

void Scene::setTagValue(PolygonIndex polygon, LWID type, uint32_t value)
{
    TagColumn &column = ensureTagColumn(type);
    // kNone marks absence, so it is never stored as a value.
    if (value == kNone)
        column.values.remove(indexValue(polygon));
    else
        column.values.set(indexValue(polygon), &value, polygonCount());
}

const char *Scene::tagText(PolygonIndex polygon, LWID type)
{
    const TagColumn *column = tagColumn(type);
    uint32_t value = tagValue(polygon, type);
    // This return also covers a type without a column, so `column` is not null below.
    if (value == kNone) return nullptr;
    if (!column->numeric) return objects_[polygons_[indexValue(polygon)].object].texts[value].c_str();
    auto found = numberTextIndex_.find(value);
    if (found != numberTextIndex_.end()) return found->second;
    // The deque never moves its strings as it grows, so the cached pointer stays valid.
    numberTexts_.push_back(std::to_string(value));
    return numberTextIndex_.emplace(value, numberTexts_.back().c_str()).first->second;
}

void Scene::setTagText(PolygonIndex polygon, LWID type, const char *text)
{
    if (!text) {
        setTagValue(polygon, type, kNone);
        return;
    }
    TagColumn &column = ensureTagColumn(type);
    // Parsing stops at the first non-digit: "12ab" gives 12, and text without a number gives 0.
    uint32_t value = column.numeric ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10))
                                    : objects_[polygons_[indexValue(polygon)].object].internText(text);
    setTagValue(polygon, type, value);
}

VMap *Scene::findVMap(uint32_t object, LWID type, std::string_view name)
{
    for (VMap &map : objects_[object].vmaps)
        if (map.type == type && map.name == name) return &map;
    return nullptr;
}

// Does not look for an existing map; of two with the same type and name, findVMap returns the
// earlier.
VMap &Scene::addVMap(uint32_t object, LWID type, std::string_view name, int dimension)
{
    Object &owner = objects_[object];
    return owner.vmaps.emplace_back(type, std::string(name), dimension);
}

void Scene::clearSelection()
{
    for (PointData &point : points_)
        point.selected = false;
    for (PolygonData &polygon : polygons_)
        polygon.selected = false;
}

std::string lwidText(LWID code)
{
    std::string text(4, ' ');
    // The highest byte comes first: 0x41424344 gives "ABCD".
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

}  // namespace modeller
