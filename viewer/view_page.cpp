#include "view_page.h"

#include <algorithm>
#include <vector>

#include "base64.h"
#include "modeller/output_file.h"
#include "page_text.h"

namespace viewer {

namespace {

using modeller::EditChange;
using modeller::kNone;
using modeller::Object;
using modeller::PointIndex;
using modeller::PolygonIndex;
using modeller::Scene;

// A JSON string. '<' is written as an escape so that no text of the object can end the element
// that holds the data.
void appendJsonString(std::string &json, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    json += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || c == '<') {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

// The page's data: a JSON header that names the binary arrays, each array in an element of its own.
class PageData {
public:
    explicit PageData(std::string &page) : page_(page) {}

    std::string json;

    void key(std::string_view name)
    {
        if (!json.empty() && json.back() != '{' && json.back() != '[') json += ',';
        appendJsonString(json, name);
        json += ':';
    }
    void text(std::string_view name, std::string_view value)
    {
        key(name);
        appendJsonString(json, value);
    }
    void number(std::string_view name, uint64_t value)
    {
        key(name);
        json += std::to_string(value);
    }
    void flag(std::string_view name, bool value)
    {
        key(name);
        json += value ? "true" : "false";
    }
    void open(std::string_view name, char bracket)
    {
        if (!name.empty())
            key(name);
        else if (!json.empty() && json.back() != '{' && json.back() != '[')
            json += ',';
        json += bracket;
    }
    void close(char bracket) { json += bracket; }

    // An array goes into the page as base64 and the header names its element by number.
    template <class Value> void array(std::string_view name, const std::vector<Value> &values)
    {
        number(name, blocks_);
        page_ += "<script type=\"text/plain\" id=\"b" + std::to_string(blocks_++) + "\">";
        appendBase64(page_, values.data(), values.size() * sizeof(Value));
        page_ += "</script>\n";
    }

private:
    std::string &page_;
    uint32_t blocks_ = 0;
};

// The object's points and polygons in scene order, numbered from 0 within the object.
struct Numbering {
    std::vector<PointIndex> points;
    std::vector<PolygonIndex> polygons;
    std::vector<uint32_t> pagePoint;     // by scene point, kNone outside the object
    std::vector<uint32_t> pagePolygon;   // by scene polygon
    std::vector<uint32_t> polygonStart;  // first corner of each polygon, and the corner count at the end

    Numbering(const Scene &scene, uint32_t object)
        : pagePoint(scene.pointCount(), kNone), pagePolygon(scene.polygonCount(), kNone)
    {
        for (PointIndex point = 0; point < scene.pointCount(); ++point)
            if (scene.point(point).object == object) {
                pagePoint[point] = static_cast<uint32_t>(points.size());
                points.push_back(point);
            }
        uint32_t corners = 0;
        for (PolygonIndex polygon = 0; polygon < scene.polygonCount(); ++polygon)
            if (scene.polygon(polygon).object == object) {
                pagePolygon[polygon] = static_cast<uint32_t>(polygons.size());
                polygons.push_back(polygon);
                polygonStart.push_back(corners);
                corners += scene.polygon(polygon).cornerCount;
            }
        polygonStart.push_back(corners);
    }
    uint32_t pointOf(PointIndex point) const { return point == kNone ? kNone : pagePoint[point]; }
    uint32_t polygonOf(PolygonIndex polygon) const { return polygon == kNone ? kNone : pagePolygon[polygon]; }
};

void writeLayers(PageData &data, const Object &owner, const Scene &scene, const Numbering &numbering)
{
    std::vector<uint32_t> points(owner.layers.size()), polygons(owner.layers.size());
    for (PointIndex point : numbering.points)
        ++points[scene.point(point).layer];
    for (PolygonIndex polygon : numbering.polygons)
        ++polygons[scene.polygon(polygon).layer];
    data.open("layers", '[');
    for (size_t i = 0; i < owner.layers.size(); ++i) {
        data.open({}, '{');
        data.number("number", static_cast<uint64_t>(owner.layers[i].number + 1));
        data.text("name", owner.layers[i].name);
        data.number("points", points[i]);
        data.number("polygons", polygons[i]);
        data.close('}');
    }
    data.close(']');
}

void writeGeometry(PageData &data, const Scene &scene, const Numbering &numbering)
{
    std::vector<float> positions;
    positions.reserve(numbering.points.size() * 3);
    std::vector<uint16_t> pointLayers;
    pointLayers.reserve(numbering.points.size());
    for (PointIndex point : numbering.points) {
        const modeller::PointData &source = scene.point(point);
        positions.insert(positions.end(), {source.position.x, source.position.y, source.position.z});
        pointLayers.push_back(static_cast<uint16_t>(source.layer));
    }
    std::vector<uint32_t> cornerPoints;
    cornerPoints.reserve(numbering.polygonStart.back());
    std::vector<uint16_t> polygonLayers;
    std::vector<uint8_t> polygonTypes;
    std::vector<LWID> typeNames;
    polygonLayers.reserve(numbering.polygons.size());
    polygonTypes.reserve(numbering.polygons.size());
    for (PolygonIndex polygon : numbering.polygons) {
        const modeller::PolygonData &source = scene.polygon(polygon);
        for (uint32_t corner = 0; corner < source.cornerCount; ++corner)
            cornerPoints.push_back(numbering.pagePoint[scene.cornerPoint(polygon, corner)]);
        polygonLayers.push_back(static_cast<uint16_t>(source.layer));
        // an object uses a handful of polygon types: a short list, searched in place
        auto type = std::find(typeNames.begin(), typeNames.end(), source.type);
        if (type == typeNames.end()) type = typeNames.insert(typeNames.end(), source.type);
        polygonTypes.push_back(static_cast<uint8_t>(type - typeNames.begin()));
    }
    data.open("polygonTypeNames", '[');
    for (LWID type : typeNames) {
        if (data.json.back() != '[') data.json += ',';
        appendJsonString(data.json, modeller::lwidText(type));
    }
    data.close(']');
    data.array("positions", positions);
    data.array("pointLayers", pointLayers);
    data.array("polygonStarts", numbering.polygonStart);
    data.array("cornerPoints", cornerPoints);
    data.array("polygonLayers", polygonLayers);
    data.array("polygonTypes", polygonTypes);
}

// The tag types the object holds or a step changed, each as a column of raw values by polygon.
void writeTags(PageData &data, const Scene &scene, const Object &owner, const Numbering &numbering,
               std::span<const PageStep> steps)
{
    data.open("texts", '[');
    for (const std::string &text : owner.texts) {
        if (data.json.back() != '[') data.json += ',';
        appendJsonString(data.json, text);
    }
    data.close(']');
    data.open("tags", '[');
    for (const modeller::TagColumn &column : scene.tagColumns()) {
        std::vector<uint32_t> values;
        values.reserve(numbering.polygons.size());
        bool held = false;
        for (PolygonIndex polygon : numbering.polygons) {
            values.push_back(scene.tagValue(polygon, column.type));
            held = held || values.back() != kNone;
        }
        for (const PageStep &step : steps)
            for (const EditChange &change : step.changes)
                held = held || (change.isTag && change.type == column.type);
        if (!held) continue;
        data.open({}, '{');
        data.text("type", modeller::lwidText(column.type));
        data.flag("numeric", column.numeric);
        data.array("values", values);
        data.close('}');
    }
    data.close(']');
}

// Every map of the object: its per-point values, and its per-polygon values by corner.
void writeMaps(PageData &data, const Scene &scene, const Object &owner, const Numbering &numbering)
{
    data.open("maps", '[');
    for (const modeller::VMap &map : owner.vmaps) {
        const size_t dimension = static_cast<size_t>(map.dimension);
        std::vector<uint32_t> points, corners;
        std::vector<float> pointValues, cornerValues;
        for (uint32_t point = 0; point < numbering.points.size(); ++point)
            if (const float *value = map.pointValue(numbering.points[point])) {
                points.push_back(point);
                pointValues.insert(pointValues.end(), value, value + dimension);
            }
        for (uint32_t polygon = 0; polygon < numbering.polygons.size(); ++polygon) {
            PolygonIndex source = numbering.polygons[polygon];
            const uint32_t first = numbering.polygonStart[polygon], count = numbering.polygonStart[polygon + 1] - first;
            for (uint32_t corner = 0; corner < count; ++corner)
                if (const float *value = map.cornerValue(scene.cornerPoint(source, corner), source)) {
                    corners.push_back(first + corner);
                    cornerValues.insert(cornerValues.end(), value, value + dimension);
                }
        }
        data.open({}, '{');
        data.text("type", modeller::lwidText(map.type));
        data.text("name", map.name);
        data.number("dimension", dimension);
        data.array("points", points);
        data.array("pointValues", pointValues);
        data.array("corners", corners);
        data.array("cornerValues", cornerValues);
        data.close('}');
    }
    data.close(']');
}

// What every step changed, element by element: for a tag the polygon with its raw values before and
// after, for a map value the point (and the polygon of a per-polygon value) with its values, and
// which of the two were there.
void writeSteps(PageData &data, const Object &owner, const Numbering &numbering, std::span<const PageStep> steps)
{
    data.open("steps", '[');
    for (const PageStep &step : steps) {
        data.open({}, '{');
        data.text("step", step.step);
        data.open("changes", '[');
        for (const EditChange &change : step.changes) {
            data.open({}, '{');
            data.text("what", change.isTag ? "tag" : "map");
            data.text("type", modeller::lwidText(change.type));
            data.number("set", change.set);
            data.number("removed", change.removed);
            std::vector<uint32_t> points, polygons, before, after;
            for (const modeller::ChangedElement &element : change.elements) {
                points.push_back(numbering.pointOf(element.point));
                polygons.push_back(numbering.polygonOf(element.polygon));
                before.push_back(element.before);
                after.push_back(element.after);
            }
            data.array("polygons", polygons);
            if (change.isTag) {
                data.array("before", before);
                data.array("after", after);
                data.close('}');
                continue;
            }
            auto map = std::find_if(owner.vmaps.begin(), owner.vmaps.end(), [&](const modeller::VMap &candidate) {
                return candidate.type == change.type && candidate.name == change.map;
            });
            const size_t dimension = map == owner.vmaps.end() ? 0 : static_cast<size_t>(map->dimension);
            std::vector<float> beforeValues, afterValues;
            std::vector<uint8_t> present;  // 1: a value before, 2: a value after
            for (const modeller::ChangedElement &element : change.elements) {
                auto take = [&](uint32_t offset, std::vector<float> &values) {
                    if (offset == kNone)
                        values.insert(values.end(), dimension, 0.0f);
                    else
                        values.insert(values.end(), change.values.begin() + offset,
                                      change.values.begin() + offset + static_cast<long>(dimension));
                };
                take(element.before, beforeValues);
                take(element.after, afterValues);
                present.push_back(uint8_t((element.before != kNone ? 1 : 0) | (element.after != kNone ? 2 : 0)));
            }
            data.text("map", change.map);
            data.number("index", static_cast<uint64_t>(map - owner.vmaps.begin()));
            data.flag("created", change.mapCreated);
            data.array("points", points);
            data.array("present", present);
            data.array("before", beforeValues);
            data.array("after", afterValues);
            data.close('}');
        }
        data.close(']');
        data.close('}');
    }
    data.close(']');
}

}  // namespace

std::string viewPage(const Scene &scene, uint32_t object, std::span<const PageStep> steps)
{
    const Object &owner = scene.object(object);
    Numbering numbering(scene, object);
    std::string page(kPageBeforeData);
    PageData data(page);
    data.open({}, '{');
    data.text("file", owner.filename);
    data.open("counts", '{');
    data.number("layers", owner.layers.size());
    data.number("points", numbering.points.size());
    data.number("polygons", numbering.polygons.size());
    data.number("corners", numbering.polygonStart.back());
    data.close('}');
    writeLayers(data, owner, scene, numbering);
    writeGeometry(data, scene, numbering);
    writeTags(data, scene, owner, numbering, steps);
    writeMaps(data, scene, owner, numbering);
    writeSteps(data, owner, numbering, steps);
    data.close('}');
    page += "<script type=\"application/json\" id=\"header\">";
    page += data.json;
    page += "</script>\n";
    page += kPageAfterData;
    return page;
}

bool writeViewPage(const Scene &scene, uint32_t object, std::span<const PageStep> steps, const std::string &path,
                   modeller::Lwo2Error &error)
{
    error = {};
    std::string page = viewPage(scene, object, steps);
    return modeller::writeWholeFile(path, {reinterpret_cast<const uint8_t *>(page.data()), page.size()}, error);
}

}  // namespace viewer
