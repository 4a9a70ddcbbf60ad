/*
 * Collects the facts about one object and writes them either as a text listing or as JSON members.
 * Both entry points first call summarise, which counts points, polygons, polygon types and tag
 * values, so the two forms cannot disagree on them. Bounding boxes are worked out as each layer is
 * written, and surfaces and images are fetched last. The summary points into the scene's layers
 * instead of copying them, so the scene must stay unchanged until the writing is done.
 */
#include "object_info.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/display_text.h"
#include "engine/type_code.h"
#include "modeller/formats/object_formats.h"

namespace cli {

namespace {

// Counts kept in order of first appearance, so that the listing follows the file.
template <typename Key> struct OrderedCounts {
    std::vector<std::pair<Key, size_t>> entries;
    std::unordered_map<Key, size_t> position;  // of each key in entries, so that a value per polygon stays linear
    void add(const Key &key, size_t count = 1)
    {
        // The index offered is the place a new key is about to take; for a known key try_emplace
        // leaves the stored index alone. Adding A, B, A gives the entries (A, 2), (B, 1) at
        // positions 0 and 1.
        auto [at, added] = position.try_emplace(key, entries.size());
        // A new key starts at zero because the next line adds the count for new and known keys
        // alike.
        if (added) entries.push_back({key, 0});
        entries[at->second].second += count;
    }
};

// A tag type can hold a distinct value per polygon (bone-up vectors do): the text stops there and
// tells how many more; the JSON lists them all.
constexpr size_t kValuesShown = 8;

std::string typeText(LWID type)
{
    return engine::typeCodeText(type);
}

std::string number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, and 1234567 becomes
    // 1.23457e+06. Its longest results fit well within the 32 bytes.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string vectorText(const modeller::Vec3f &at)
{
    return "(" + number(at.x) + ", " + number(at.y) + ", " + number(at.z) + ")";
}

void vectorJson(modeller::JsonWriter &json, const char *key, const modeller::Vec3f &at)
{
    json.key(key);
    json.beginArray();
    for (float value : {at.x, at.y, at.z})
        json.value(double(value));
    json.endArray();
}

// The corners of a layer's box around its points; none for a layer without points.
struct Box {
    modeller::Vec3f low, high;
};
std::optional<Box> boundingBox(const modeller::Scene &scene, const modeller::Layer &layer)
{
    // This must come before front(), which is undefined on an empty list.
    if (layer.points.empty()) return std::nullopt;
    // Both corners start at the first point, not at the origin, which would otherwise be drawn
    // into the box: points at x 2 and 5 must give 2 to 5, not 0 to 5.
    Box box{scene.point(layer.points.front()).position, scene.point(layer.points.front()).position};
    for (modeller::PointIndex point : layer.points) {
        const modeller::Vec3f &at = scene.point(point).position;
        box.low = {std::min(box.low.x, at.x), std::min(box.low.y, at.y), std::min(box.low.z, at.z)};
        box.high = {std::max(box.high.x, at.x), std::max(box.high.y, at.y), std::max(box.high.z, at.z)};
    }
    return box;
}

// A layer is hidden when the first bit of its flags is set.
bool hidden(const modeller::Layer &layer)
{
    return (layer.flags & 1) != 0;
}

double degrees(float radians)
{
    // Worked in double so that the conversion adds no visible rounding of its own: the float
    // nearest a quarter turn, about 1.5707964, comes out within a few millionths of 90.
    return double(radians) * 180.0 / 3.14159265358979323846;
}

// The file names of the clips a surface uses, by their index.
const modeller::ClipRecord *clipOf(const modeller::ObjectSurfaces &found, uint32_t index)
{
    // Matches the clip's own index, not its place in the list, since the two need not agree. The
    // result is null when a surface refers to a clip that is not listed, so callers have to check
    // it.
    for (const modeller::ClipRecord &clip : found.clips)
        if (clip.index == index) return &clip;
    return nullptr;
}

std::string plural(size_t count, const char *one, const char *many)
{
    // Zero takes the plural form, as in "0 points".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The tag values the object's polygons hold in one column with the number of polygons holding
// each, in the order they first appear layer by layer. They are found from the column's own values,
// so that a tag type few polygons carry costs only those polygons, and counted by value, so that
// each distinct value is turned into text once.
OrderedCounts<std::string> tagValueCounts(const modeller::Scene &scene, uint32_t object,
                                          const modeller::TagColumn &column)
{
    const modeller::Object &owner = scene.object(object);
    // The defaulted comparison goes through the members in the order they are declared, so that
    // order is the sort order: layer first, then polygon. Moving a member would change the order
    // in which values are listed.
    struct Held {
        uint32_t layer, polygon, value;
        auto operator<=>(const Held &) const = default;
    };
    std::vector<Held> held;
    column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
        const modeller::PolygonData &data = scene.polygon(modeller::PolygonIndex{polygon});
        // The column covers polygons of the whole scene, so those of other objects are dropped
        // first. A value that is not numeric is an index into this object's texts; one past their
        // end is left out, which keeps the lookup further down in range.
        if (data.object == object && (column.numeric || *value < owner.texts.size()))
            held.push_back({data.layer, polygon, *value});
    });
    // Checking takes one linear pass and spares the sort when the values already come in layer and
    // polygon order.
    if (!std::is_sorted(held.begin(), held.end())) std::sort(held.begin(), held.end());
    OrderedCounts<uint32_t> byValue;
    for (const Held &entry : held)
        byValue.add(entry.value);
    // two values may name the same text
    OrderedCounts<std::string> counts;
    // Counts are merged a second time by text. If values 3 and 5 both name the text Skin and are
    // held by 2 polygons and 1 polygon, the two entries become one Skin entry with 3.
    for (const auto &[value, count] : byValue.entries)
        counts.add(column.numeric ? std::to_string(value) : owner.texts[value], count);
    return counts;
}

// The facts both forms show, counted once.
struct ObjectSummary {
    struct LayerTypes {
        const modeller::Layer *layer;
        // Kept beside the layer so that layerLine can look up point positions for the box without
        // a further argument.
        const modeller::Scene *scene;
        OrderedCounts<LWID> types;
    };
    struct TagValues {
        LWID type;
        OrderedCounts<std::string> values;
    };
    size_t points = 0, polygons = 0;
    std::vector<LayerTypes> layers;
    std::vector<TagValues> tags;  // the tag types some polygon holds
};

ObjectSummary summarise(const modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    ObjectSummary summary;
    for (const modeller::Layer &layer : owner.layers) {
        summary.points += layer.points.size();
        summary.polygons += layer.polygons.size();
        // The reference is used only until the next round's emplace_back, which may move the
        // elements and leave it dangling; each round takes a new one.
        ObjectSummary::LayerTypes &types = summary.layers.emplace_back(ObjectSummary::LayerTypes{&layer, &scene, {}});
        for (modeller::PolygonIndex polygon : layer.polygons)
            types.types.add(scene.polygon(polygon).type);
    }
    for (const modeller::TagColumn &column : scene.tagColumns()) {
        ObjectSummary::TagValues values{column.type, tagValueCounts(scene, object, column)};
        // A tag type found in the scene but on none of this object's polygons is dropped here. The
        // text listing relies on each kept type having at least one value. The check has to
        // precede the move, which gives the entries away.
        if (!values.values.entries.empty()) summary.tags.push_back(std::move(values));
    }
    return summary;
}

std::string layerLine(const ObjectSummary::LayerTypes &layerTypes)
{
    const modeller::Layer &layer = *layerTypes.layer;
    const auto &types = layerTypes.types;
    // Layer numbers are stored from 0 and shown from 1, as is the parent below; a negative parent
    // means there is none.
    std::string line = "  layer " + std::to_string(layer.number + 1);
    if (!layer.name.empty()) line += " " + engine::nameText(layer.name);
    line += ": " + plural(layer.points.size(), "point", "points") + ", " +
            plural(layer.polygons.size(), "polygon", "polygons");
    // The first type opens the bracket and later ones add a comma, so the closing bracket is
    // written only when there was a type. Two types read like " (FACE 6, CURV 2)", and a layer
    // without polygons shows no brackets at all.
    for (size_t i = 0; i < types.entries.size(); ++i)
        line += (i ? ", " : " (") + typeText(types.entries[i].first) + " " + std::to_string(types.entries[i].second);
    line += (types.entries.empty() ? "" : ")") + std::string("\n");
    std::optional<Box> box = boundingBox(*layerTypes.scene, layer);
    line += "    " + (box ? "box " + vectorText(box->low) + " to " + vectorText(box->high) : std::string("no points")) +
            ", pivot " + vectorText(layer.pivot) +
            (layer.parent >= 0 ? ", parent layer " + std::to_string(layer.parent + 1) : std::string(", no parent")) +
            (hidden(layer) ? ", hidden" : "") + "\n";
    return line;
}

std::string surfacesText(const modeller::ObjectSurfaces &found)
{
    // The heading has no line break because each entry starts with its own. An empty list can then
    // end on the same line as "surfaces: none". The images below follow the same pattern.
    std::string text = "surfaces:";
    for (const modeller::SurfaceRecord &surface : found.surfaces) {
        text += "\n  " + engine::nameText(surface.name);
        if (!surface.source.empty()) text += " from \"" + engine::displayText(surface.source) + "\"";
        // A colour or smoothing angle the surface does not have is left out of the text, whereas
        // the JSON writes null for it.
        if (surface.colour) {
            const auto &c = *surface.colour;
            text += ", colour (" + number(c[0]) + ", " + number(c[1]) + ", " + number(c[2]) + ")";
        }
        if (surface.smoothingAngle)
            text += ", smoothing " + number(float(degrees(*surface.smoothingAngle))) + " degrees";
        // The clip number is shown even when no such clip is found or it has no file name, so a
        // broken reference remains visible. The name is added only when there is one.
        for (size_t i = 0; i < surface.clips.size(); ++i) {
            const modeller::ClipRecord *clip = clipOf(found, surface.clips[i]);
            text += (i ? ", " : ", images ") + ("clip " + std::to_string(surface.clips[i])) +
                    (clip && !clip->fileName.empty() ? " \"" + engine::displayText(clip->fileName) + "\"" : std::string());
        }
    }
    text += found.surfaces.empty() ? " none\n" : "\n";
    text += "images:";
    for (const modeller::ClipRecord &clip : found.clips)
        text += "\n  clip " + std::to_string(clip.index) + ": " +
                (clip.kind.empty() ? "of a kind not known" : clip.kind) +
                (clip.fileName.empty() ? std::string() : " \"" + engine::displayText(clip.fileName) + "\"");
    text += found.clips.empty() ? " none\n" : "\n";
    return text;
}

void surfacesJson(modeller::JsonWriter &json, const modeller::ObjectSurfaces &found)
{
    json.key("surfaces");
    json.beginArray();
    for (const modeller::SurfaceRecord &surface : found.surfaces) {
        json.beginObject();
        json.name("name", surface.name);
        json.text("derivedFrom", surface.source);
        json.key("colour");
        if (surface.colour) {
            json.beginArray();
            for (float channel : *surface.colour)
                json.value(double(channel));
            json.endArray();
        } else {
            // The member is written even without a colour, so each surface has the same set of
            // members for a reader to rely on.
            json.null();
        }
        json.key("smoothingAngle");
        if (surface.smoothingAngle)
            json.value(degrees(*surface.smoothingAngle));
        else
            json.null();
        json.key("imageClips");
        json.beginArray();
        // Only the indices are given here; a reader finds the file by matching them with the
        // "clip" member in the images list below.
        for (uint32_t index : surface.clips)
            json.value(int64_t(index));
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("images");
    json.beginArray();
    for (const modeller::ClipRecord &clip : found.clips) {
        json.beginObject();
        json.key("clip");
        json.value(int64_t(clip.index));
        json.key("kind");
        json.valueOrNull(clip.kind);
        // A clip without a file name gets null, so it cannot be mistaken for one whose name is an
        // empty string.
        if (clip.fileName.empty()) {
            json.key("file");
            json.null();
        } else {
            json.text("file", clip.fileName);
        }
        json.endObject();
    }
    json.endArray();
}

void layerJson(modeller::JsonWriter &json, modeller::Scene &scene, const ObjectSummary::LayerTypes &layer)
{
    json.beginObject();
    json.key("number");
    json.value(int64_t(layer.layer->number + 1));
    json.name("name", layer.layer->name);
    json.key("points");
    json.value(int64_t(layer.layer->points.size()));
    json.key("polygons");
    json.value(int64_t(layer.layer->polygons.size()));
    json.key("boundingBox");
    // A layer without points has a null box, not one of zero size, which would look like a single
    // point at the origin.
    if (std::optional<Box> box = boundingBox(scene, *layer.layer)) {
        json.beginObject();
        vectorJson(json, "min", box->low);
        vectorJson(json, "max", box->high);
        json.endObject();
    } else {
        json.null();
    }
    vectorJson(json, "pivot", layer.layer->pivot);
    json.key("parent");
    // The test has to let 0 through: that is the first layer, written as parent 1.
    if (layer.layer->parent >= 0)
        json.value(int64_t(layer.layer->parent + 1));
    else
        json.null();
    json.key("hidden");
    json.value(hidden(*layer.layer));
    json.key("types");
    json.beginArray();
    for (const auto &[type, count] : layer.types.entries) {
        json.beginObject();
        engine::typeCodeJson(json, type);
        json.key("count");
        json.value(int64_t(count));
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// every value of each type, which the text cuts short
void tagsJson(modeller::JsonWriter &json, const std::vector<ObjectSummary::TagValues> &tags)
{
    json.key("tags");
    json.beginArray();
    for (const ObjectSummary::TagValues &tag : tags) {
        const auto &values = tag.values.entries;
        json.beginObject();
        engine::typeCodeJson(json, tag.type);
        json.key("distinct");
        // Counts distinct texts after values naming the same text were merged, so it equals the
        // length of the list that follows.
        json.value(int64_t(values.size()));
        json.key("values");
        json.beginArray();
        for (size_t i = 0; i < values.size(); ++i) {
            json.beginObject();
            // Values of a numeric tag type were turned into text by tagValueCounts, so a value 12
            // is passed on as the characters 12, not as a number.
            json.name("text", values[i].first);
            json.key("count");
            json.value(int64_t(values[i].second));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

// Gives only how many values each map holds; the values themselves are written by mapValuesJson.
void vmapsJson(modeller::JsonWriter &json, const std::deque<modeller::VMap> &vmaps)
{
    json.key("vmaps");
    json.beginArray();
    for (const modeller::VMap &map : vmaps) {
        json.beginObject();
        engine::typeCodeJson(json, map.type);
        json.name("name", map.name);
        json.key("dimension");
        json.value(int64_t(map.dimension));
        json.key("pointValues");
        json.value(int64_t(map.pointValueCount()));
        json.key("polygonValues");
        json.value(int64_t(map.cornerValueCount()));
        json.endObject();
    }
    json.endArray();
}

std::string objectName(const modeller::Object &owner)
{
    // altName is used only when filename is empty. If both are empty, the result is empty too.
    return owner.filename.empty() ? owner.altName : owner.filename;
}

}  // namespace

// Builds the listing from parts that each end with a line break, so the next one starts on a fresh
// line: the totals, the layers, the tags, the vertex maps, then the surfaces and images.
std::string objectInfo(modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    ObjectSummary summary = summarise(scene, object);
    std::string text = engine::displayText(objectName(owner)) + ": " + plural(owner.layers.size(), "layer", "layers") + ", " +
                       plural(summary.points, "point", "points") + ", " +
                       plural(summary.polygons, "polygon", "polygons") + "\n";
    for (const ObjectSummary::LayerTypes &layer : summary.layers)
        text += layerLine(layer);

    // polygon tags: per type, the distinct values with the number of polygons holding each
    text += "tags:";
    for (const ObjectSummary::TagValues &tag : summary.tags) {
        const auto &values = tag.values.entries;
        text += "\n  " + typeText(tag.type) + ": " + plural(values.size(), "value", "values");
        for (size_t i = 0; i < values.size() && i < kValuesShown; ++i)
            text += (i ? ", " : " (") + engine::nameText(values[i].first) + " " + std::to_string(values[i].second);
        // With 11 distinct values the first 8 are listed, followed by " and 3 more". The bracket
        // closed after this was certainly opened, since summarise keeps no tag type without
        // values.
        if (values.size() > kValuesShown) text += " and " + std::to_string(values.size() - kValuesShown) + " more";
        text += ")";
    }
    text += summary.tags.empty() ? " none\n" : "\n";

    // vertex maps: type, name, dimension, and how many values per point and per polygon corner
    text += "vertex maps:";
    for (const modeller::VMap &map : owner.vmaps)
        text += "\n  " + typeText(map.type) + " " + engine::nameText(map.name) + ": dimension " +
                std::to_string(map.dimension) + ", " + plural(map.pointValueCount(), "point value", "point values") +
                ", " + plural(map.cornerValueCount(), "polygon value", "polygon values");
    text += owner.vmaps.empty() ? " none\n" : "\n";
    return text + surfacesText(modeller::objectSurfaces(owner));
}

// Writes members only and opens no object around them, so the caller must have begun one and must
// end it afterwards. The tag values are given in full here, without the limit the text has.
void objectInfoJson(modeller::JsonWriter &json, modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    ObjectSummary summary = summarise(scene, object);
    json.key("points");
    json.value(int64_t(summary.points));
    json.key("polygons");
    json.value(int64_t(summary.polygons));
    json.key("layers");
    json.beginArray();
    for (const ObjectSummary::LayerTypes &layer : summary.layers)
        layerJson(json, scene, layer);
    json.endArray();
    tagsJson(json, summary.tags);
    vmapsJson(json, owner.vmaps);
    surfacesJson(json, modeller::objectSurfaces(owner));
}

}  // namespace cli
