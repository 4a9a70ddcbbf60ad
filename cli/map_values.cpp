/*
 * Finds a vertex map by its type and name and writes the values it holds, as text or as JSON. Both
 * writers run the same walk and receive each value through a callback, so their order and
 * numbering agree. Layers are counted from 1, polygons and points from 0 within their layer. The
 * map handed to a writer must belong to the object handed with it, as findMap ensures when given
 * that object.
 */
#include "map_values.h"

#include <functional>

#include "engine/display_text.h"
#include "engine/type_code.h"
#include "layer_index.h"

namespace cli {

namespace {

// Reads exactly dimension floats, so value must point to at least that many. Two components give a
// text like (0.5, 1), and a dimension of 0 gives ().
std::string valueText(const float *value, int dimension)
{
    std::string text = "(";
    for (int i = 0; i < dimension; ++i)
        text += (i ? ", " : "") + engine::numberText(value[i]);
    return text + ")";
}

// Calls each(layer number, polygon index or -1 for a point value, point index, value) for the
// map's values: per point layer by layer in point order, then per corner polygon by polygon.
void forEachValue(const modeller::Scene &scene, uint32_t object, const modeller::VMap &map,
                  const std::function<void(int, int64_t, uint32_t, const float *)> &each)
{
    const modeller::Object &owner = scene.object(object);
    for (const modeller::Layer &layer : owner.layers)
        for (uint32_t index = 0; index < layer.points.size(); ++index)
            if (const float *value = map.pointValue(layer.points[index])) each(layer.number + 1, -1, index, value);
    // The loop above knows each point's index from its own counter, but a corner gives only the
    // scene's PointIndex. One lookup built for the whole object saves searching a layer for each
    // corner.
    PointsInLayers points(scene, object);
    for (const modeller::Layer &layer : owner.layers)
        for (uint32_t index = 0; index < layer.polygons.size(); ++index) {
            modeller::PolygonIndex polygon = layer.polygons[index];
            const uint32_t corners = scene.polygon(polygon).cornerCount;
            for (uint32_t corner = 0; corner < corners; ++corner) {
                // A corner for which the map returns null is skipped, so a polygon may show up
                // with only some of its corners. indexOf throws for a point it does not hold, so a
                // corner's point has to be among those the lookup was built from.
                modeller::PointIndex point = scene.cornerPoint(polygon, corner);
                if (const float *value = map.cornerValue(scene, point, polygon))
                    each(layer.number + 1, index, points.indexOf(point), value);
            }
        }
}

}  // namespace

const modeller::VMap *findMap(const modeller::Object &object, const std::string &typeAndName, std::string &error)
{
    // Only the first colon separates, so AAAA:b:c is type AAAA and name b:c. Without a colon the
    // whole text is the type and the name is empty.
    size_t colon = typeAndName.find(':');
    std::string type = typeAndName.substr(0, colon),
                name = colon == std::string::npos ? "" : typeAndName.substr(colon + 1);
    std::string maps;
    for (const modeller::VMap &map : object.vmaps) {
        // The first match wins. The pointer leads into the object's own list, so it lasts only as
        // long as that map stays there.
        if (engine::namesTypeCode(type, map.type) && engine::namesText(name, map.name)) return &map;
        maps += (maps.empty() ? "" : ", ") + engine::typeCodeText(map.type) + ":" + engine::displayText(map.name);
    }
    error = "the object has no vertex map " + engine::displayText(typeAndName) +
            " (its maps: " + (maps.empty() ? "none" : maps) + ")";
    return nullptr;
}

std::string mapValuesText(const modeller::Scene &scene, uint32_t object, const modeller::VMap &map)
{
    std::string text = "values of " + engine::typeCodeText(map.type) + " " + engine::nameText(map.name) + ":\n";
    // The -1 of a point value drops the pol: part; a corner's line reads like "layer 1 pol:3 pnt:7
    // (0.5, 0.25)".
    forEachValue(scene, object, map, [&](int layer, int64_t polygon, uint32_t point, const float *value) {
        text += "  layer " + std::to_string(layer) + (polygon < 0 ? std::string() : " pol:" + std::to_string(polygon)) +
                " pnt:" + std::to_string(point) + " " + valueText(value, map.dimension) + "\n";
    });
    return text;
}

void mapValuesJson(modeller::JsonWriter &json, const modeller::Scene &scene, uint32_t object, const modeller::VMap &map)
{
    json.key("mapValues");
    json.beginObject();
    engine::typeCodeJson(json, map.type);
    json.name("name", map.name);
    json.key("dimension");
    json.value(int64_t(map.dimension));
    json.key("values");
    json.beginArray();
    forEachValue(scene, object, map, [&](int layer, int64_t polygon, uint32_t point, const float *value) {
        json.beginObject();
        json.key("layer");
        json.value(int64_t(layer));
        json.key("polygon");
        // Null sets a point value apart from a corner of polygon 0, which is a real index.
        if (polygon < 0)
            json.null();
        else
            json.value(polygon);
        json.key("point");
        json.value(int64_t(point));
        json.key("components");
        json.beginArray();
        for (int i = 0; i < map.dimension; ++i)
            json.value(double(value[i]));
        json.endArray();
        json.endObject();
    });
    json.endArray();
    json.endObject();
}

}  // namespace cli
