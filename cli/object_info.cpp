#include "object_info.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "display_text.h"

namespace cli {

namespace {

// Counts kept in order of first appearance, so that the listing follows the file.
template <typename Key> struct OrderedCounts {
    std::vector<std::pair<Key, size_t>> entries;
    std::unordered_map<Key, size_t> position;  // of each key in entries, so that a value per polygon stays linear
    void add(const Key &key, size_t count = 1)
    {
        auto [at, added] = position.try_emplace(key, entries.size());
        if (added) entries.push_back({key, 0});
        entries[at->second].second += count;
    }
};

// A tag type can hold a distinct value per polygon (bone-up vectors do); the listing stops there.
constexpr size_t kValuesShown = 8;

// Type codes are four bytes from the file: shown escaped like its names.
std::string typeText(LWID type)
{
    return displayText(modeller::lwidText(type));
}

std::string plural(size_t count, const char *one, const char *many)
{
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
    struct Held {
        uint32_t layer, polygon, value;
        auto operator<=>(const Held &) const = default;
    };
    std::vector<Held> held;
    column.values.forEach([&](uint32_t polygon, const uint32_t *value) {
        const modeller::PolygonData &data = scene.polygon(modeller::PolygonIndex{polygon});
        if (data.object == object && (column.numeric || *value < owner.texts.size()))
            held.push_back({data.layer, polygon, *value});
    });
    if (!std::is_sorted(held.begin(), held.end())) std::sort(held.begin(), held.end());
    OrderedCounts<uint32_t> byValue;
    for (const Held &entry : held)
        byValue.add(entry.value);
    // two values may name the same text
    OrderedCounts<std::string> counts;
    for (const auto &[value, count] : byValue.entries)
        counts.add(column.numeric ? std::to_string(value) : owner.texts[value], count);
    return counts;
}

// The facts both forms show, counted once.
struct ObjectSummary {
    struct LayerTypes {
        const modeller::Layer *layer;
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
        ObjectSummary::LayerTypes &types = summary.layers.emplace_back(ObjectSummary::LayerTypes{&layer, {}});
        for (modeller::PolygonIndex polygon : layer.polygons)
            types.types.add(scene.polygon(polygon).type);
    }
    for (const modeller::TagColumn &column : scene.tagColumns()) {
        ObjectSummary::TagValues values{column.type, tagValueCounts(scene, object, column)};
        if (!values.values.entries.empty()) summary.tags.push_back(std::move(values));
    }
    return summary;
}

std::string layerLine(const ObjectSummary::LayerTypes &layerTypes)
{
    const modeller::Layer &layer = *layerTypes.layer;
    const auto &types = layerTypes.types;
    std::string line = "  layer " + std::to_string(layer.number + 1);
    if (!layer.name.empty()) line += " \"" + displayText(layer.name) + "\"";
    line += ": " + plural(layer.points.size(), "point", "points") + ", " +
            plural(layer.polygons.size(), "polygon", "polygons");
    for (size_t i = 0; i < types.entries.size(); ++i)
        line += (i ? ", " : " (") + typeText(types.entries[i].first) + " " + std::to_string(types.entries[i].second);
    return line + (types.entries.empty() ? "" : ")") + "\n";
}

std::string objectName(const modeller::Object &owner)
{
    return owner.filename.empty() ? owner.altName : owner.filename;
}

}  // namespace

std::string objectInfo(modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    ObjectSummary summary = summarise(scene, object);
    std::string text = displayText(objectName(owner)) + ": " + plural(owner.layers.size(), "layer", "layers") + ", " +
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
            text += (i ? ", \"" : " (\"") + displayText(values[i].first) + "\" " + std::to_string(values[i].second);
        if (values.size() > kValuesShown) text += ", " + std::to_string(values.size() - kValuesShown) + " more";
        text += ")";
    }
    text += summary.tags.empty() ? " none\n" : "\n";

    // vertex maps: type, name, dimension, and how many values per point and per polygon corner
    text += "vertex maps:";
    for (const modeller::VMap &map : owner.vmaps)
        text += "\n  " + typeText(map.type) + " \"" + displayText(map.name) + "\": dimension " +
                std::to_string(map.dimension) + ", " + plural(map.pointValueCount(), "point value", "point values") +
                ", " + plural(map.cornerValueCount(), "polygon value", "polygon values");
    text += owner.vmaps.empty() ? " none\n" : "\n";
    return text;
}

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
    for (const ObjectSummary::LayerTypes &layer : summary.layers) {
        json.beginObject();
        json.key("number");
        json.value(int64_t(layer.layer->number + 1));
        json.text("name", layer.layer->name);
        json.key("points");
        json.value(int64_t(layer.layer->points.size()));
        json.key("polygons");
        json.value(int64_t(layer.layer->polygons.size()));
        json.key("types");
        json.beginArray();
        for (const auto &[type, count] : layer.types.entries) {
            json.beginObject();
            json.text("type", modeller::lwidText(type));
            json.key("count");
            json.value(int64_t(count));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    // as in the text, the first values of each type, and how many more there are
    json.key("tags");
    json.beginArray();
    for (const ObjectSummary::TagValues &tag : summary.tags) {
        const auto &values = tag.values.entries;
        json.beginObject();
        json.text("type", modeller::lwidText(tag.type));
        json.key("distinct");
        json.value(int64_t(values.size()));
        json.key("values");
        json.beginArray();
        for (size_t i = 0; i < values.size() && i < kValuesShown; ++i) {
            json.beginObject();
            json.text("text", values[i].first);
            json.key("count");
            json.value(int64_t(values[i].second));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("vmaps");
    json.beginArray();
    for (const modeller::VMap &map : owner.vmaps) {
        json.beginObject();
        json.text("type", modeller::lwidText(map.type));
        json.text("name", map.name);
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

}  // namespace cli
