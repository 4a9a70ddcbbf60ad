// Checks on a scene that every read and every command must leave true, and a comparison of two
// objects by what an LWO2 file carries. Both return the first fault found as text, empty when
// there is none, so that a fuzz target can stop on it and a test can show it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "modeller/hosting/host.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "modeller/scene/scene.h"

namespace support {

// What is wrong with the object's storage: elements listed in the wrong layer or twice, corners
// outside their polygon's layer, tag values without their text, map values without their point
// or polygon, slots of a map that overlap or run past its values.
std::string sceneFaults(const modeller::Scene &scene, uint32_t object);

// How object b differs from object a in what a file holds: layers and their headers, points,
// polygons and their corners, tag texts and tags, vertex maps and their values (matched by type and
// name), and the chunks kept from the file. Elements are matched by their place in their layer;
// numbers are compared by their bits.
std::string sceneDifference(const modeller::Scene &a, uint32_t objectA, const modeller::Scene &b, uint32_t objectB);

// What a command's edits may change and what they must leave alone, copied out of an object, so
// that it can be compared with the object after the command. Elements are keyed by their index in
// the scene, which commands do not change.
struct SceneSnapshot {
    struct Polygon {
        LWID type;
        uint16_t flags;
        std::vector<modeller::PointIndex> corners;
    };
    struct Tag {
        std::string group;  // "tag SURF"
        modeller::PolygonIndex polygon;
        uint32_t value;
        auto key() const { return std::tie(group, polygon); }
    };
    struct MapValue {
        std::string group;  // "map WGHT \"Weight\""
        uint64_t element;   // point << 32 | polygon, the polygon kNoPolygon for a per-point value
        std::vector<float> value;
        auto key() const { return std::tie(group, element); }
    };

    std::vector<modeller::Layer> layers;
    std::vector<modeller::Vec3f> positions;  // of the layers' points, in layer order
    std::vector<Polygon> polygons;           // likewise
    std::vector<std::string> texts;
    modeller::Lwo2Layout layout;      // the layers' kept header bytes and the kept chunks
    std::vector<Tag> tags;            // sorted by key
    std::vector<MapValue> mapValues;  // sorted by key
    std::vector<std::string> maps;    // the maps' groups, sorted
};

SceneSnapshot snapshot(const modeller::Scene &scene, uint32_t object);

// Where the changes a command's kept edits reported differ from what it changed from `before` to
// `after`: per tag type and per vertex map, the values set (added or replaced) and removed, and
// the maps created. Everything else an edit cannot touch (layers, points, polygons, kept chunks,
// the tag texts already there) must be as it was.
std::string changeMismatch(const SceneSnapshot &before, const SceneSnapshot &after,
                           const std::vector<modeller::EditChange> &changes);

}  // namespace support
