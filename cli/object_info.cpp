#include "object_info.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "display_text.h"

namespace cli {

namespace {

// Counts kept in order of first appearance, so that the listing follows the file.
template <typename Key>
struct OrderedCounts {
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

std::string layerLine(const modeller::Scene &scene, const modeller::Layer &layer)
{
    OrderedCounts<LWID> types;
    for (modeller::PolygonIndex polygon : layer.polygons) types.add(scene.polygon(polygon).type);
    std::string line = "  layer " + std::to_string(layer.number + 1);
    if (!layer.name.empty()) line += " \"" + displayText(layer.name) + "\"";
    line += ": " + plural(layer.points.size(), "point", "points") + ", " +
            plural(layer.polygons.size(), "polygon", "polygons");
    for (size_t i = 0; i < types.entries.size(); ++i)
        line += (i ? ", " : " (") + typeText(types.entries[i].first) + " " +
                std::to_string(types.entries[i].second);
    return line + (types.entries.empty() ? "" : ")") + "\n";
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
        const modeller::PolygonData &data = scene.polygon(polygon);
        if (data.object == object && (column.numeric || *value < owner.texts.size()))
            held.push_back({data.layer, polygon, *value});
    });
    if (!std::is_sorted(held.begin(), held.end())) std::sort(held.begin(), held.end());
    OrderedCounts<uint32_t> byValue;
    for (const Held &entry : held) byValue.add(entry.value);
    // two values may name the same text
    OrderedCounts<std::string> counts;
    for (const auto &[value, count] : byValue.entries)
        counts.add(column.numeric ? std::to_string(value) : owner.texts[value], count);
    return counts;
}

}  // namespace

std::string objectInfo(modeller::Scene &scene, uint32_t object)
{
    const modeller::Object &owner = scene.object(object);
    std::string text;
    size_t points = 0, polygons = 0;
    for (const modeller::Layer &layer : owner.layers) {
        points += layer.points.size();
        polygons += layer.polygons.size();
    }
    text += (owner.filename.empty() ? owner.altName : owner.filename) + ": " +
            plural(owner.layers.size(), "layer", "layers") + ", " + plural(points, "point", "points") + ", " +
            plural(polygons, "polygon", "polygons") + "\n";
    for (const modeller::Layer &layer : owner.layers) text += layerLine(scene, layer);

    // polygon tags: per type, the distinct values with the number of polygons holding each
    text += "tags:";
    bool anyTag = false;
    for (const modeller::TagColumn &column : scene.tagColumns()) {
        OrderedCounts<std::string> values = tagValueCounts(scene, object, column);
        if (values.entries.empty()) continue;
        anyTag = true;
        text += "\n  " + typeText(column.type) + ": " +
                plural(values.entries.size(), "value", "values");
        for (size_t i = 0; i < values.entries.size() && i < kValuesShown; ++i)
            text += (i ? ", \"" : " (\"") + displayText(values.entries[i].first) + "\" " + std::to_string(values.entries[i].second);
        if (values.entries.size() > kValuesShown)
            text += ", " + std::to_string(values.entries.size() - kValuesShown) + " more";
        text += ")";
    }
    text += anyTag ? "\n" : " none\n";

    // vertex maps: type, name, dimension, and how many values per point and per polygon corner
    text += "vertex maps:";
    for (const modeller::VMap &map : owner.vmaps)
        text += "\n  " + typeText(map.type) + " \"" + displayText(map.name) + "\": dimension " +
                std::to_string(map.dimension) + ", " + plural(map.pointValueCount(), "point value", "point values") +
                ", " + plural(map.cornerValueCount(), "polygon value", "polygon values");
    text += owner.vmaps.empty() ? " none\n" : "\n";
    return text;
}

}  // namespace cli
