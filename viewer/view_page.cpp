#include "view_page.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base64.h"
#include "modeller/io/file_text.h"
#include "modeller/io/json_writer.h"
#include "modeller/io/output_file.h"
#include "page_text.h"

namespace viewer {

namespace {

using modeller::EditChange;
using modeller::kNone;
using modeller::kNoPoint;
using modeller::kNoPolygon;
using modeller::Object;
using modeller::PointIndex;
using modeller::PolygonIndex;
using modeller::Scene;

// The page's data, streamed to a sink: each binary array in an element of its own, as base64, and
// a JSON header after them that names the arrays by number. Only the header and a buffer of the
// page's text are held in memory, so a large object costs no copy of its page.
class PageData {
public:
    explicit PageData(modeller::ByteSink &sink) : sink_(sink) { buffer_.reserve(kBufferSize + 4096); }

    // the header, in the page's script element; texts of the object are decoded as the report
    // decodes them, so that the page (in UTF-8) shows a name in code page 932 as its characters
    modeller::JsonWriter json{modeller::JsonWriter::Place::PageScript};

    // Collects the raw bytes of one array and encodes them in whole groups of three.
    template <class Value> class Array {
    public:
        explicit Array(PageData &data) : data_(data) {}
        void put(Value value)
        {
            std::memcpy(staged_ + size_, &value, sizeof value);
            size_ += sizeof value;
            if (size_ + sizeof value > kStaged) flush(false);
        }
        void put(const Value *values, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                put(values[i]);
        }
        void flush(bool last)
        {
            size_t whole = last ? size_ : size_ - size_ % 3;
            appendBase64(data_.buffer_, staged_, whole);
            std::memmove(staged_, staged_ + whole, size_ - whole);
            size_ -= whole;
            data_.spill();
        }

    private:
        static constexpr size_t kStaged = 3 * 4096;
        PageData &data_;
        uint8_t staged_[kStaged];
        size_t size_ = 0;
    };

    // An array named in the header: fill puts its values, in order, into the Array it is given.
    template <class Value, class Fill> void array(std::string_view name, Fill fill)
    {
        json.key(name);
        json.value(uint64_t(blocks_));
        page("<script type=\"text/plain\" id=\"b" + std::to_string(blocks_++) + "\">");
        Array<Value> values(*this);
        fill(values);
        values.flush(true);
        page("</script>\n");
    }
    template <class Value> void array(std::string_view name, const std::vector<Value> &values)
    {
        array<Value>(name, [&](Array<Value> &out) { out.put(values.data(), values.size()); });
    }
    // A value for each of the elements: one value in the header when they all have it (an object of
    // one layer and one polygon type), an array otherwise.
    template <class Value, class Elements, class ValueOf>
    void column(std::string_view name, const Elements &elements, ValueOf valueOf)
    {
        const Value first = elements.empty() ? Value() : valueOf(elements.front());
        const bool same = std::all_of(elements.begin(), elements.end(),
                                      [&](auto element) { return valueOf(element) == first; });
        if (!same || elements.empty()) {
            array<Value>(name, [&](Array<Value> &out) {
                for (auto element : elements)
                    out.put(valueOf(element));
            });
            return;
        }
        json.key(name);
        json.beginObject();
        json.key("all");
        json.value(uint64_t(first));
        json.endObject();
    }

    // Text of the page itself.
    void page(std::string_view text)
    {
        buffer_ += text;
        spill();
    }
    // Writes what is buffered; false when the sink failed on the way.
    bool finish()
    {
        spill(true);
        return written_;
    }

private:
    static constexpr size_t kBufferSize = 1 << 20;

    void spill(bool all = false)
    {
        if (buffer_.size() < kBufferSize && !all) return;
        written_ = written_ && sink_.write(reinterpret_cast<const uint8_t *>(buffer_.data()), buffer_.size());
        buffer_.clear();
    }

    modeller::ByteSink &sink_;
    std::string buffer_;
    uint32_t blocks_ = 0;
    bool written_ = true;
};

// The object's points and polygons in scene order, numbered from 0 within the object.
struct Numbering {
    std::vector<PointIndex> points;
    std::vector<PolygonIndex> polygons;
    std::vector<uint32_t> pagePoint;     // by scene point, kNone outside the object
    std::vector<uint32_t> pagePolygon;   // by scene polygon
    std::vector<uint32_t> pageCorner;    // by scene corner
    std::vector<uint32_t> polygonStart;  // first corner of each polygon, and the corner count at the end
    // A point at several corners of one polygon keeps its per-polygon value at the first of them:
    // the scene corner of that first one with the page corner of each later one, by scene corner,
    // so that a map's values reach their repeats by a search, not by a walk over every map.
    std::vector<std::pair<uint32_t, uint32_t>> repeatedCorners;

    Numbering(const Scene &scene, uint32_t object)
        : pagePoint(scene.pointCount(), kNone), pagePolygon(scene.polygonCount(), kNone),
          pageCorner(scene.cornerCount(), kNone)
    {
        for (PointIndex point{0}; indexValue(point) < scene.pointCount(); ++point)
            if (scene.point(point).object == object) {
                pagePoint[indexValue(point)] = static_cast<uint32_t>(points.size());
                points.push_back(point);
            }
        uint32_t corners = 0;
        for (PolygonIndex polygon{0}; indexValue(polygon) < scene.polygonCount(); ++polygon)
            if (scene.polygon(polygon).object == object) {
                pagePolygon[indexValue(polygon)] = static_cast<uint32_t>(polygons.size());
                polygons.push_back(polygon);
                polygonStart.push_back(corners);
                const uint32_t first = indexValue(scene.polygon(polygon).firstCorner);
                for (uint32_t corner = 0; corner < scene.polygon(polygon).cornerCount; ++corner)
                    pageCorner[first + corner] = corners + corner;
                noteRepeatedCorners(scene, polygon, corners);
                corners += scene.polygon(polygon).cornerCount;
            }
        polygonStart.push_back(corners);
        std::sort(repeatedCorners.begin(), repeatedCorners.end());
    }
    void noteRepeatedCorners(const Scene &scene, PolygonIndex polygon, uint32_t pageFirst)
    {
        std::span<const LWPntID> handles = scene.corners(polygon);
        const uint32_t first = indexValue(scene.polygon(polygon).firstCorner);
        for (uint32_t later = 1; later < handles.size(); ++later)
            for (uint32_t earlier = 0; earlier < later; ++earlier)
                if (handles[earlier] == handles[later]) {
                    repeatedCorners.emplace_back(first + earlier, pageFirst + later);
                    break;
                }
    }
    uint32_t pointOf(PointIndex point) const { return point == kNoPoint ? kNone : pagePoint[indexValue(point)]; }
    uint32_t polygonOf(PolygonIndex polygon) const
    {
        return polygon == kNoPolygon ? kNone : pagePolygon[indexValue(polygon)];
    }
    static uint32_t within(const std::vector<uint32_t> &page, uint32_t element)
    {
        return element < page.size() ? page[element] : kNone;
    }
};

void writeLayers(PageData &data, const Object &owner, const Scene &scene, const Numbering &numbering)
{
    modeller::JsonWriter &json = data.json;
    std::vector<uint32_t> points(owner.layers.size()), polygons(owner.layers.size());
    for (PointIndex point : numbering.points)
        ++points[scene.point(point).layer];
    for (PolygonIndex polygon : numbering.polygons)
        ++polygons[scene.polygon(polygon).layer];
    json.key("layers");
    json.beginArray();
    for (size_t i = 0; i < owner.layers.size(); ++i) {
        json.beginObject();
        json.key("number");
        json.value(static_cast<uint64_t>(owner.layers[i].number + 1));
        json.key("name");
        json.value(owner.layers[i].name);
        json.key("points");
        json.value(uint64_t(points[i]));
        json.key("polygons");
        json.value(uint64_t(polygons[i]));
        json.endObject();
    }
    json.endArray();
}

template <class Value> using Out = PageData::Array<Value>;

// The layer of each element, as a column, in as many bytes as the object's layer count needs
// (layerBytes): two for up to 65,536 layers, four past them.
template <class Element, class LayerOf>
void writeLayerColumn(PageData &data, std::string_view name, const std::vector<Element> &elements, uint32_t layerBytes,
                      LayerOf layerOf)
{
    if (layerBytes == 2)
        data.column<uint16_t>(name, elements, [&](Element element) { return static_cast<uint16_t>(layerOf(element)); });
    else
        data.column<uint32_t>(name, elements, [&](Element element) { return static_cast<uint32_t>(layerOf(element)); });
}

void writeGeometry(PageData &data, const Scene &scene, const Numbering &numbering, size_t layerCount)
{
    modeller::JsonWriter &json = data.json;
    const uint32_t layerBytes = layerCount > 0x10000 ? 4 : 2;
    json.key("layerBytes");
    json.value(uint64_t(layerBytes));
    // an object uses a handful of polygon types: a short list, searched in place
    std::vector<LWID> typeNames;
    auto typeOf = [&](LWID type) {
        auto found = std::find(typeNames.begin(), typeNames.end(), type);
        if (found == typeNames.end()) found = typeNames.insert(typeNames.end(), type);
        return static_cast<uint8_t>(found - typeNames.begin());
    };
    data.array<float>("positions", [&](Out<float> &out) {
        for (PointIndex point : numbering.points) {
            const modeller::Vec3f &at = scene.point(point).position;
            out.put(at.x), out.put(at.y), out.put(at.z);
        }
    });
    writeLayerColumn(data, "pointLayers", numbering.points, layerBytes,
                     [&](PointIndex point) { return scene.point(point).layer; });
    data.array("polygonStarts", numbering.polygonStart);
    data.array<uint32_t>("cornerPoints", [&](Out<uint32_t> &out) {
        for (PolygonIndex polygon : numbering.polygons)
            for (uint32_t corner = 0; corner < scene.polygon(polygon).cornerCount; ++corner)
                out.put(numbering.pagePoint[indexValue(scene.cornerPoint(polygon, corner))]);
    });
    writeLayerColumn(data, "polygonLayers", numbering.polygons, layerBytes,
                     [&](PolygonIndex polygon) { return scene.polygon(polygon).layer; });
    data.column<uint8_t>("polygonTypes", numbering.polygons,
                         [&](PolygonIndex polygon) { return typeOf(scene.polygon(polygon).type); });
    json.key("polygonTypeNames");
    json.beginArray();
    for (LWID type : typeNames) {
        json.value(modeller::lwidText(type));
    }
    json.endArray();
}

// The tag types the object holds or a step changed. A type most of the object's polygons carry is a
// column of raw values by polygon; one that few carry is its polygons with their values, so that
// every type costs in proportion to its tags.
void writeTags(PageData &data, const Scene &scene, const Object &owner, const Numbering &numbering,
               std::span<const PageStep> steps)
{
    modeller::JsonWriter &json = data.json;
    json.key("texts");
    json.beginArray();
    for (const std::string &text : owner.texts) {
        json.value(text);
    }
    json.endArray();
    json.key("tags");
    json.beginArray();
    for (const modeller::TagColumn &column : scene.tagColumns()) {
        // the column's polygons of this object, by page polygon
        auto eachTag = [&](auto take) {
            column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
                uint32_t page = Numbering::within(numbering.pagePolygon, polygon);
                if (page != kNone) take(page, *value);
            });
        };
        size_t held = 0;
        eachTag([&](uint32_t, uint32_t) { ++held; });
        bool shown = held > 0;
        for (const PageStep &step : steps)
            for (const EditChange &change : step.changes)
                shown = shown || (change.isTag && change.type == column.type);
        if (!shown) continue;
        json.beginObject();
        json.key("type");
        json.value(modeller::lwidText(column.type));
        json.key("numeric");
        json.value(column.numeric);
        if (held * 2 >= numbering.polygons.size() && held > 0) {
            data.array<uint32_t>("values", [&](Out<uint32_t> &out) {
                for (PolygonIndex polygon : numbering.polygons)
                    out.put(column.value(polygon));
            });
        } else {
            data.array<uint32_t>("polygons",
                                 [&](Out<uint32_t> &out) { eachTag([&](uint32_t page, uint32_t) { out.put(page); }); });
            data.array<uint32_t>(
                "values", [&](Out<uint32_t> &out) { eachTag([&](uint32_t, uint32_t value) { out.put(value); }); });
        }
        json.endObject();
    }
    json.endArray();
}

// Every map of the object: its per-point values, and its per-polygon values by corner, each with
// the elements that hold them, walked from the map's own values so that a map costs what it holds.
// Each array is a pass of its own over the map, so that nothing but the page's buffer is held.
void writeMaps(PageData &data, const Object &owner, const Numbering &numbering)
{
    modeller::JsonWriter &json = data.json;
    json.key("maps");
    json.beginArray();
    for (const modeller::VMap &map : owner.vmaps) {
        const size_t dimension = static_cast<size_t>(map.dimension);
        auto eachPointValue = [&](auto take) {
            map.points().forEach([&](uint32_t point, const float *value) {
                uint32_t page = Numbering::within(numbering.pagePoint, point);
                if (page != kNone) take(page, value);
            });
        };
        // the value the corner's point takes on its polygon, at the corner and at its repeats
        auto eachCornerValue = [&](auto take) {
            map.corners().forEach([&](uint32_t corner, const float *value) {
                uint32_t page = Numbering::within(numbering.pageCorner, corner);
                if (page == kNone) return;
                take(page, value);
                auto repeat = std::lower_bound(numbering.repeatedCorners.begin(), numbering.repeatedCorners.end(),
                                               std::pair<uint32_t, uint32_t>(corner, 0));
                for (; repeat != numbering.repeatedCorners.end() && repeat->first == corner; ++repeat)
                    take(repeat->second, value);
            });
        };
        json.beginObject();
        json.key("type");
        json.value(modeller::lwidText(map.type));
        json.key("name");
        json.value(map.name);
        json.key("dimension");
        json.value(uint64_t(dimension));
        data.array<uint32_t>("points", [&](Out<uint32_t> &out) {
            eachPointValue([&](uint32_t point, const float *) { out.put(point); });
        });
        data.array<float>("pointValues", [&](Out<float> &out) {
            eachPointValue([&](uint32_t, const float *value) { out.put(value, dimension); });
        });
        data.array<uint32_t>("corners", [&](Out<uint32_t> &out) {
            eachCornerValue([&](uint32_t corner, const float *) { out.put(corner); });
        });
        data.array<float>("cornerValues", [&](Out<float> &out) {
            eachCornerValue([&](uint32_t, const float *value) { out.put(value, dimension); });
        });
        json.endObject();
    }
    json.endArray();
}

// A tag change's elements: each polygon with its raw values before and after.
void writeTagElements(PageData &data, const Numbering &numbering, const EditChange &change)
{
    std::vector<uint32_t> polygons, before, after;
    for (const modeller::ChangedElement &element : change.elements) {
        polygons.push_back(numbering.polygonOf(element.polygon));
        before.push_back(element.before);
        after.push_back(element.after);
    }
    data.array("polygons", polygons);
    data.array("before", before);
    data.array("after", after);
}

// A map change's elements: each point (and the polygon of a per-polygon value) with its values
// before and after, and which of the two were there.
void writeMapElements(PageData &data, const Object &owner, const Numbering &numbering, const EditChange &change)
{
    auto map = std::find_if(owner.vmaps.begin(), owner.vmaps.end(), [&](const modeller::VMap &candidate) {
        return candidate.type == change.type && candidate.name == change.map;
    });
    const size_t dimension = map == owner.vmaps.end() ? 0 : static_cast<size_t>(map->dimension);
    std::vector<uint32_t> points, polygons;
    std::vector<float> beforeValues, afterValues;
    std::vector<uint8_t> present;  // 1: a value before, 2: a value after
    auto take = [&](uint32_t offset, std::vector<float> &values) {
        if (offset == kNone)
            values.insert(values.end(), dimension, 0.0f);
        else
            values.insert(values.end(), change.values.begin() + offset,
                          change.values.begin() + offset + static_cast<long>(dimension));
    };
    for (const modeller::ChangedElement &element : change.elements) {
        points.push_back(numbering.pointOf(element.point));
        polygons.push_back(numbering.polygonOf(element.polygon));
        take(element.before, beforeValues);
        take(element.after, afterValues);
        present.push_back(uint8_t((element.before != kNone ? 1 : 0) | (element.after != kNone ? 2 : 0)));
    }
    data.array("polygons", polygons);
    data.json.key("index");
    data.json.value(static_cast<uint64_t>(map - owner.vmaps.begin()));
    data.array("points", points);
    data.array("present", present);
    data.array("before", beforeValues);
    data.array("after", afterValues);
}

// What every step changed, element by element, each change as the report gives it with its
// elements after it; then how the step ended, as the report gives it too.
void writeSteps(PageData &data, const Object &owner, const Numbering &numbering, std::span<const PageStep> steps)
{
    modeller::JsonWriter &json = data.json;
    json.key("steps");
    json.beginArray();
    for (const PageStep &step : steps) {
        json.beginObject();
        json.key("step");
        json.value(step.step);
        json.key("changes");
        json.beginArray();
        for (const EditChange &change : step.changes) {
            json.beginObject();
            writeChangeMembers(json, change);
            if (change.isTag)
                writeTagElements(data, numbering, change);
            else
                writeMapElements(data, owner, numbering, change);
            json.endObject();
        }
        json.endArray();
        writeOutcomeMembers(json, step.outcome);
        json.key("keptGoing");
        json.value(step.keptGoing);
        writeMessagesMember(json, step.outcome);
        json.endObject();
    }
    json.endArray();
}

// The file's name without its folders, for the page's title.
std::string_view fileNameOf(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string htmlEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool writeViewPage(const Scene &scene, uint32_t object, std::span<const PageStep> steps, modeller::ByteSink &sink)
{
    const Object &owner = scene.object(object);
    Numbering numbering(scene, object);
    PageData data(sink);
    modeller::JsonWriter &json = data.json;
    data.page(kPageBeforeTitle);
    data.page(htmlEscaped(modeller::decodeText(fileNameOf(owner.filename)).utf8));
    data.page(kPageBeforeData);
    json.beginObject();
    json.key("file");
    json.value(owner.filename);
    json.key("counts");
    json.beginObject();
    json.key("layers");
    json.value(uint64_t(owner.layers.size()));
    json.key("points");
    json.value(uint64_t(numbering.points.size()));
    json.key("polygons");
    json.value(uint64_t(numbering.polygons.size()));
    json.key("corners");
    json.value(uint64_t(numbering.polygonStart.back()));
    json.endObject();
    writeLayers(data, owner, scene, numbering);
    writeGeometry(data, scene, numbering, owner.layers.size());
    writeTags(data, scene, owner, numbering, steps);
    writeMaps(data, owner, numbering);
    writeSteps(data, owner, numbering, steps);
    json.endObject();
    data.page("<script type=\"application/json\" id=\"header\">");
    data.page(json.text());
    data.page("</script>\n");
    data.page(kPageAfterData);
    return data.finish();
}

bool writeViewPage(const Scene &scene, uint32_t object, std::span<const PageStep> steps, const std::string &path,
                   modeller::OutputError &error)
{
    error = {};
    modeller::OutputFile file;
    return file.open(path, error) && writeViewPage(scene, object, steps, file) && file.commit();
}

}  // namespace viewer
