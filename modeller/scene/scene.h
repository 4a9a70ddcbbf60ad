// The headless modeller's scene: objects with numbered layers, their points and polygons,
// polygon tags, vertex maps and the selection. Points and polygons are stored scene-wide and
// reached by index in constant time; the handles the module sees are encodings of those indices.
#pragma once

#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modeller/scene/element_index.h"
#include "modeller/scene/handles.h"
#include "host/types.h"
#include "modeller/scene/tag_column.h"
#include "modeller/scene/vertex_map.h"

namespace modeller {

struct Vec3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3f &) const = default;
};

struct PointData {
    Vec3f position;
    uint32_t object;
    uint32_t layer;  // index into the object's layers
    bool selected = false;
};

// The narrow fields last and side by side, so that no padding falls between the wide ones: a
// polygon of no corners costs its file two bytes and the scene this record.
struct PolygonData {
    LWID type;
    CornerIndex firstCorner;
    uint32_t cornerCount;
    uint32_t object;
    uint32_t layer;
    uint16_t flags;  // the six flag bits of a file's polygon, kept as read
    bool selected = false;
};
static_assert(sizeof(PolygonData) == 24);

struct Layer {
    int number = 0;  // the file's layer number; the modeller shows number + 1
    std::string name;
    uint16_t flags = 0;
    Vec3f pivot;
    int parent = -1;  // parent layer number, -1 for none
    std::vector<PointIndex> points;
    std::vector<PolygonIndex> polygons;
};

// What an object's file held that the scene does not model, kept by the format that read it so
// that writing the object again gives the file back: only that format looks inside. The object
// owns it.
struct KeptByFormat {
    virtual ~KeptByFormat() = default;
    virtual const char *format() const = 0;  // the name of the format that keeps it
};

struct Object {
    std::string filename;  // empty while the object has no file
    std::string altName;   // the second name
    std::deque<Layer> layers;
    std::vector<uint32_t> foreground;  // layer indices; foregroundInHostOrder gives them as the host visits them
    // Tag texts in the order of the object's tag list; a tag value is an index into it. Texts are
    // only ever appended, so a text handed out stays valid for the scene's life.
    std::deque<std::string> texts;
    std::unordered_map<std::string, uint32_t> textIndex;  // first index of each text
    std::deque<VMap> vmaps;                               // in the host's index order
    std::unique_ptr<KeptByFormat> keptByFormat;           // made by the format that read it; none when built in code

    uint32_t internText(std::string_view text);
    int layerIndex(int number) const;  // -1 when the object has no such layer
    // The foreground layers by layer number: the order of the host's scans and layer lists.
    std::vector<uint32_t> foregroundInHostOrder() const;
};

class Scene {
public:
    explicit Scene(HandleOrder order = HandleOrder::Storage) : order_(order) {}
    // a scene is large and handed on by reference, never copied
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // building
    uint32_t addObject(std::string filename, std::string altName = {});
    uint32_t addLayer(uint32_t object, int number);
    PointIndex addPoint(uint32_t object, uint32_t layer, Vec3f position);
    PolygonIndex addPolygon(uint32_t object, uint32_t layer, LWID type, std::span<const PointIndex> corners,
                            uint16_t flags = 0);

    // Room for this many more elements, so that a reader that knows its counts allocates once.
    void reserve(size_t points, size_t polygons, size_t corners);
    // What the scene holds, to go back to when a read fails halfway: a later rollBack removes
    // every object, element and tag type added since, and every tag set on a polygon added since.
    struct Extent {
        uint32_t objects, points, polygons, corners, tagColumns;
    };
    Extent extent() const;
    void rollBack(const Extent &extent);

    uint32_t objectCount() const { return static_cast<uint32_t>(objects_.size()); }
    Object &object(uint32_t index) { return objects_[index]; }
    const Object &object(uint32_t index) const { return objects_[index]; }
    uint32_t pointCount() const { return static_cast<uint32_t>(points_.size()); }
    uint32_t polygonCount() const { return static_cast<uint32_t>(polygons_.size()); }
    PointData &point(PointIndex index) { return points_[indexValue(index)]; }
    const PointData &point(PointIndex index) const { return points_[indexValue(index)]; }
    PolygonData &polygon(PolygonIndex index) { return polygons_[indexValue(index)]; }
    const PolygonData &polygon(PolygonIndex index) const { return polygons_[indexValue(index)]; }

    // The corner handles of a polygon, in corner order.
    std::span<const LWPntID> corners(PolygonIndex polygon) const;
    PointIndex cornerPoint(PolygonIndex polygon, uint32_t corner) const;
    uint32_t cornerCount() const { return static_cast<uint32_t>(corners_.size()); }
    // The index of the polygon's first corner on the point, kNoCorner when the point is none of them.
    CornerIndex cornerIndex(PolygonIndex polygon, PointIndex point) const
    {
        if (indexValue(polygon) >= polygons_.size() || indexValue(point) >= points_.size()) return kNoCorner;
        return cornerIndexInRange(polygon, point);
    }
    // The same for a polygon and a point that the caller knows the scene holds.
    [[gnu::always_inline]] CornerIndex cornerIndexInRange(PolygonIndex polygon, PointIndex point) const
    {
        const PolygonData &data = polygons_[indexValue(polygon)];
        const LWPntID handle = pointHandle(point);
        const LWPntID *corners = corners_.data() + indexValue(data.firstCorner);
        // the corner asked for changes from call to call, so a search that stops where it finds
        // it mispredicts its end nearly every time: a quad, the usual polygon, is looked through
        // at once, and others from the last corner back with no early exit
        if (data.cornerCount == 4) {
            unsigned on = unsigned(corners[0] == handle) | unsigned(corners[1] == handle) << 1 |
                          unsigned(corners[2] == handle) << 2 | unsigned(corners[3] == handle) << 3;
            return on ? data.firstCorner + static_cast<uint32_t>(std::countr_zero(on)) : kNoCorner;
        }
        CornerIndex found = kNoCorner;
        for (uint32_t corner = data.cornerCount; corner-- > 0;)
            found = corners[corner] == handle ? data.firstCorner + corner : found;
        return found;
    }
    LWPntID cornerHandle(CornerIndex corner) const { return corners_[indexValue(corner)]; }
    // Every corner's handle by corner index, for a walk over many.
    std::span<const LWPntID> cornerHandles() const { return corners_; }
    PolygonIndex cornerPolygon(CornerIndex corner) const;  // the polygon that holds the corner

    // handles
    HandleOrder handleOrder() const { return order_; }
    LWPntID pointHandle(PointIndex index) const
    {
        return reinterpret_cast<LWPntID>(
            static_cast<uintptr_t>(handles::encode(order_, handles::kPointDomain, indexValue(index))));
    }
    LWPolID polygonHandle(PolygonIndex index) const
    {
        return reinterpret_cast<LWPolID>(
            static_cast<uintptr_t>(handles::encode(order_, handles::kPolygonDomain, indexValue(index))));
    }
    // kNoPoint when not a point of this scene
    PointIndex pointIndex(LWPntID handle) const
    {
        return PointIndex{
            handles::decode(order_, handles::kPointDomain, reinterpret_cast<uintptr_t>(handle), pointCount())};
    }
    // kNoPolygon when not a polygon of this scene
    PolygonIndex polygonIndex(LWPolID handle) const
    {
        return PolygonIndex{
            handles::decode(order_, handles::kPolygonDomain, reinterpret_cast<uintptr_t>(handle), polygonCount())};
    }

    // tags
    TagColumn *tagColumn(LWID type);
    const TagColumn *tagColumn(LWID type) const;
    TagColumn &ensureTagColumn(LWID type, bool numeric = false);
    const std::deque<TagColumn> &tagColumns() const { return columns_; }
    uint32_t tagValue(PolygonIndex polygon, LWID type) const;  // kNone when absent
    void setTagValue(PolygonIndex polygon, LWID type, uint32_t value);
    // The tag as text (numbers in decimal), or null; the text stays valid for the scene's life.
    const char *tagText(PolygonIndex polygon, LWID type);
    // Sets the tag from text (a numeric type parses it); null removes the tag.
    void setTagText(PolygonIndex polygon, LWID type, const char *text);

    // vertex maps of an object
    VMap *findVMap(uint32_t object, LWID type, std::string_view name);
    VMap &addVMap(uint32_t object, LWID type, std::string_view name, int dimension);

    // selection
    void clearSelection();

private:
    HandleOrder order_;
    std::deque<Object> objects_;
    std::vector<PointData> points_;
    std::vector<PolygonData> polygons_;
    std::vector<LWPntID> corners_;
    std::deque<TagColumn> columns_;
    std::unordered_map<LWID, uint32_t> columnIndex_;  // of each tag type in columns_
    std::deque<std::string> numberTexts_;
    std::unordered_map<uint32_t, const char *> numberTextIndex_;
};

// Writes a code as its four letters, for messages and reports.
std::string lwidText(LWID code);

}  // namespace modeller
