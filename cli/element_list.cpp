/*
 * Lists an object's polygons and points, layer by layer, as text or as JSON. The functions walk
 * the layers in their stored order and number each element by its place in its layer, so the
 * corner points of a polygon, looked up through PointsInLayers, can be found in the point lists.
 * The text functions return a whole listing, while the JSON ones write into the caller's writer.
 */
#include "element_list.h"


#include "engine/display_text.h"
#include "engine/type_code.h"
#include "layer_index.h"

namespace cli {

// A polygon at place 3 of the layer numbered 0, with corners on points 0, 1 and 2, is shown as
// "layer 1 pol:3" with its type and "3 corners (pnt:0 1 2)": layers count from 1, indices from 0.
// Without polygons only the heading is returned.
std::string polygonListText(modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    PointsInLayers points(scene, object);
    std::string text = "polygons:\n";
    for (const modeller::Layer &layer : owner.layers)
        for (size_t index = 0; index < layer.polygons.size(); ++index) {
            modeller::PolygonIndex polygon = layer.polygons[index];
            const modeller::PolygonData &data = scene.polygon(polygon);
            text += "  layer " + std::to_string(layer.number + 1) + " pol:" + std::to_string(index) + " " +
                    engine::typeCodeText(data.type) + ", " + std::to_string(data.cornerCount) +
                    (data.cornerCount == 1 ? " corner" : " corners") + " (pnt:";
            for (uint32_t corner = 0; corner < data.cornerCount; ++corner)
                text += (corner ? " " : "") + std::to_string(points.indexOf(scene.cornerPoint(polygon, corner)));
            text += ")";
            // tagText gives null where the polygon has no tag of the column's type, and the column
            // is left out. displayText keeps a line break within a tag from starting a new line of
            // the listing.
            for (const modeller::TagColumn &column : scene.tagColumns())
                if (const char *value = scene.tagText(polygon, column.type))
                    text += ", " + engine::typeCodeText(column.type) + " \"" + engine::displayText(value) + "\"";
            text += "\n";
        }
    return text;
}

std::string pointListText(const modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    std::string text = "points:\n";
    for (const modeller::Layer &layer : owner.layers)
        for (size_t index = 0; index < layer.points.size(); ++index) {
            const modeller::Vec3f &at = scene.point(layer.points[index]).position;
            text += "  layer " + std::to_string(layer.number + 1) + " pnt:" + std::to_string(index) + " (" +
                    engine::numberText(at.x) + ", " + engine::numberText(at.y) + ", " + engine::numberText(at.z) + ")\n";
        }
    return text;
}

// Writes a key first, so the caller must have a JSON object open; without polygons the key still
// gets an empty array.
void polygonListJson(modeller::JsonWriter &json, modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    PointsInLayers points(scene, object);
    json.key("polygonList");
    json.beginArray();
    for (const modeller::Layer &layer : owner.layers)
        for (size_t index = 0; index < layer.polygons.size(); ++index) {
            modeller::PolygonIndex polygon = layer.polygons[index];
            const modeller::PolygonData &data = scene.polygon(polygon);
            json.beginObject();
            json.key("layer");
            json.value(int64_t(layer.number + 1));
            json.key("index");
            json.value(int64_t(index));
            engine::typeCodeJson(json, data.type);
            json.key("corners");
            json.value(int64_t(data.cornerCount));
            json.key("pointIndices");  // the corners' points, by their index within the layer
            json.beginArray();
            for (uint32_t corner = 0; corner < data.cornerCount; ++corner)
                json.value(int64_t(points.indexOf(scene.cornerPoint(polygon, corner))));
            json.endArray();
            json.key("tags");
            json.beginArray();
            for (const modeller::TagColumn &column : scene.tagColumns())
                if (const char *value = scene.tagText(polygon, column.type)) {
                    json.beginObject();
                    engine::typeCodeJson(json, column.type);
                    // The tag goes to the writer as tagText gives it, without the terminal escapes
                    // of the text listing.
                    json.text("text", value);
                    json.endObject();
                }
            json.endArray();
            json.endObject();
        }
    json.endArray();
}

// Like polygonListJson, adds one key to the JSON object the caller has open, with an empty array
// when the layers hold no points.
void pointListJson(modeller::JsonWriter &json, const modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    json.key("pointList");
    json.beginArray();
    for (const modeller::Layer &layer : owner.layers)
        for (size_t index = 0; index < layer.points.size(); ++index) {
            const modeller::Vec3f &at = scene.point(layer.points[index]).position;
            json.beginObject();
            json.key("layer");
            json.value(int64_t(layer.number + 1));
            json.key("index");
            json.value(int64_t(index));
            json.key("position");
            json.beginArray();
            // Widening a float to double loses nothing, so the exact stored coordinate reaches the
            // writer.
            for (float value : {at.x, at.y, at.z})
                json.value(double(value));
            json.endArray();
            json.endObject();
        }
    json.endArray();
}

}  // namespace cli
