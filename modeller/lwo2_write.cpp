// Writing an object of the scene as an LWO2 file. Per layer: LAYR, PNTS, a BBOX computed from the
// points, the per-point maps, then for each run of one polygon type its POLS, PTAGs and per-polygon
// maps; the chunks kept from the file follow in their place. The file is built in memory and goes
// to disk as an OutputFile.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "lwo2.h"
#include "lwo2_chunks.h"
#include "output_file.h"

namespace modeller {

namespace {

using namespace lwo2;

// Sorting on the layer first puts one layer's values side by side, then by point. `value` points
// into the map's own storage, so the scene must not change while a Writer is at work.
struct PointEntry {
    uint32_t layer, point;  // layer and point index in the layer
    const float *value;
    auto operator<=>(const PointEntry &) const = default;
};

// Ordered as the modeller writes them: by polygon, then by corner.
struct CornerEntry {
    // `polygon` and `point` are indices within the layer, `corner` counts within the polygon. A
    // value off the polygon's corners gets the corner count as its corner: on a quad the real
    // corners are 0 to 3, so it gets 4 and sorts behind them.
    uint32_t layer, polygon, corner, point;
    const float *value;
    auto operator<=>(const CornerEntry &) const = default;
};

// One map's values on the object, sorted so that each layer and each run takes the next stretch.
struct MapEntries {
    std::vector<PointEntry> points;
    std::vector<CornerEntry> corners;
    // Cursors into the two sorted lists. They only move forward, so layers, and runs within a
    // layer, have to be written in ascending order.
    size_t nextPoint = 0, nextCorner = 0;
    bool listed = false;  // a layer lists the map where its chunk is written, so it is written there
};

// The entry point is form(); indexObject() has to run before any layer is written, since the
// tables and sorted lists below are empty until then. A method that returns false has filled
// `error` and may leave half a chunk in `out`, which writeLwo2 then discards.
struct Writer {
    const Scene &scene;
    const Object &object;
    uint32_t objectIndex;
    std::vector<uint8_t> &out;
    Lwo2Error &error;
    // Sized for the whole scene so that a scene index can be used directly; points and polygons
    // that are in none of the object's layers stay kNone.
    std::vector<uint32_t> localPoint, localPolygon;      // scene index -> index in its layer
    std::vector<MapEntries> entries;                     // by map, as object.vmaps
    std::vector<const TagColumn *> tagColumns;           // the file's tag types in its order, then the scene's others
    std::unordered_map<std::string, uint32_t> mapIndex;  // key: type and name

    // Returns false so that a caller can set the error and leave in one `return refuse(...)`.
    bool refuse(std::string what)
    {
        error.status = Lwo2Status::Unwritable;
        error.what = std::move(what);
        return false;
    }

    bool vx(uint32_t value, const char *what)
    {
        if (putVx(out, value)) return true;
        return refuse(std::string(what) + " index " + std::to_string(value) + " is above 0xFFFFFF");
    }

    // Builds the lookup tables and also checks that each map value belongs to this object. The
    // layer code relies on this and writes map entries without looking at their owner again.
    bool indexObject()
    {
        // where each point and polygon stands in its layer
        localPoint.assign(scene.pointCount(), kNone);
        localPolygon.assign(scene.polygonCount(), kNone);
        // With layer.points = {7, 9}, localPoint[7] becomes 0 and localPoint[9] becomes 1. The
        // chunks use these numbers, because the file counts points from the start of the layer.
        for (const Layer &layer : object.layers) {
            for (uint32_t i = 0; i < layer.points.size(); ++i)
                localPoint[layer.points[i]] = i;
            for (uint32_t i = 0; i < layer.polygons.size(); ++i)
                localPolygon[layer.polygons[i]] = i;
        }

        // each map's values in file order
        entries.resize(object.vmaps.size());
        for (uint32_t m = 0; m < object.vmaps.size(); ++m) {
            const VMap &map = object.vmaps[m];
            // emplace keeps the first map under a key. A later map with the same type and name is
            // not found by lookup, but maps() still reaches it by its index.
            mapIndex.emplace(mapKey(map.type, map.name), m);
            // The callback cannot return from indexObject, so it sets a flag that is tested once
            // the walk is over.
            bool foreign = false;
            map.points().forEach([&](PointIndex point, const float *value) {
                // The range test stands first because scene.point() may only be asked about an
                // existing index.
                if (point >= scene.pointCount() || scene.point(point).object != objectIndex) {
                    foreign = true;
                    return;
                }
                entries[m].points.push_back({scene.point(point).layer, localPoint[point], value});
            });
            if (foreign) return refuse("map \"" + map.name + "\" has a value on a point of another object");
            // Point and polygon must share a layer, as a VMAD record stores both as indices within
            // one layer and could not name a pair that spans two.
            auto cornerEntry = [&](PointIndex point, PolygonIndex polygon, uint32_t corner, const float *value) {
                if (point >= scene.pointCount() || polygon >= scene.polygonCount() ||
                    scene.point(point).object != objectIndex || scene.polygon(polygon).object != objectIndex ||
                    scene.point(point).layer != scene.polygon(polygon).layer)
                    return false;
                entries[m].corners.push_back(
                    {scene.polygon(polygon).layer, localPolygon[polygon], corner, localPoint[point], value});
                return true;
            };
            bool outside = false;
            // Corners are numbered across the scene here; subtracting firstCorner gives the place
            // in the polygon. With firstCorner 12, corner 14 becomes 2. After the first failure
            // `outside ||` skips the remaining values.
            map.corners().forEach([&](uint32_t corner, const float *value) {
                PolygonIndex polygon = scene.cornerPolygon(corner);
                PointIndex point = scene.pointIndex(scene.cornerHandle(corner));
                outside = outside || !cornerEntry(point, polygon, corner - scene.polygon(polygon).firstCorner, value);
            });
            // a value off the polygon's corners goes last
            for (const VMap::OffCornerValue &value : map.offCornerValues())
                outside =
                    outside ||
                    !cornerEntry(value.point, value.polygon,
                                 value.polygon < scene.polygonCount() ? scene.polygon(value.polygon).cornerCount : 0,
                                 value.value);
            if (outside) return refuse("map \"" + map.name + "\" has a per-polygon value outside the polygon's layer");
            // mapChunk depends on this order: it takes entries from the cursor up to the first one
            // that does not match.
            std::sort(entries[m].points.begin(), entries[m].points.end());
            std::sort(entries[m].corners.begin(), entries[m].corners.end());
        }
        // A type the file listed but for which the scene has no column is passed over.
        for (LWID type : object.tagOrder)
            if (const TagColumn *column = scene.tagColumn(type)) tagColumns.push_back(column);
        for (const TagColumn &column : scene.tagColumns())
            if (std::find(object.tagOrder.begin(), object.tagOrder.end(), column.type) == object.tagOrder.end())
                tagColumns.push_back(&column);

        // a VMAD record goes with the layer's polygons, so a layer without any writes none
        for (const Layer &layer : object.layers)
            for (const LayerMapRecord &record : layer.fileMaps) {
                // The flags are settled for all layers before the first one is written, because
                // layer 0 decides whether to carry an empty map. A map listed only on layer 2 must
                // already be marked by then.
                auto found = mapIndex.find(mapKey(record.type, record.name));
                if (found != mapIndex.end() && (record.chunk == kVmap || !layer.polygons.empty()))
                    entries[found->second].listed = true;
            }
        return true;
    }

    // Writes the kept chunks that belong after at most `layersBefore` layers. `next` is carried
    // from call to call, so each chunk goes out once, and the list has to be in ascending order of
    // layersBefore: a chunk waits behind any earlier one that is not yet due.
    void keptChunks(size_t &next, uint32_t layersBefore)
    {
        for (; next < object.keptChunks.size() && object.keptChunks[next].layersBefore <= layersBefore; ++next) {
            const KeptChunk &chunk = object.keptChunks[next];
            size_t start = beginChunk(out, chunk.id);
            out.insert(out.end(), chunk.body.begin(), chunk.body.end());
            endChunk(out, start);
        }
    }

    // Tags refer to a text by its position, so the list is written whole and in order. The limit
    // keeps each position within the two bytes a PTAG gives it.
    bool texts()
    {
        if (object.texts.empty()) return true;
        if (object.texts.size() > 0xFFFF)
            return refuse(std::to_string(object.texts.size()) + " tag texts; LWO2 holds at most 65535");
        size_t start = beginChunk(out, kTags);
        for (const std::string &text : object.texts)
            putS0(out, text);
        endChunk(out, start);
        return true;
    }

    bool layerHeader(const Layer &layer)
    {
        if (layer.number < 0 || layer.number > 0xFFFF)
            return refuse("layer number " + std::to_string(layer.number) + " does not fit LWO2");
        // Only the upper bound is tested, since a negative parent means a root layer.
        if (layer.parent > 0xFFFF)
            return refuse("parent layer number " + std::to_string(layer.parent) + " does not fit LWO2");
        size_t start = beginChunk(out, kLayr);
        putU2(out, static_cast<uint32_t>(layer.number));
        putU2(out, layer.flags);
        putF4(out, layer.pivot.x), putF4(out, layer.pivot.y), putF4(out, layer.pivot.z);
        putS0(out, layer.name);
        // a root layer has no parent field, unless kept bytes follow it
        if (layer.parent >= 0 || !layer.extraHeader.empty())
            putU2(out, layer.parent >= 0 ? static_cast<uint32_t>(layer.parent) : 0xFFFF);
        // A reader takes the two bytes after the name as the parent. Without the 0xFFFF written
        // above for a root layer, it would take the first two kept bytes for it.
        out.insert(out.end(), layer.extraHeader.begin(), layer.extraHeader.end());
        endChunk(out, start);
        return true;
    }

    // PNTS is written even for a layer without points, BBOX only when there are some. The order
    // written here is the numbering that localPoint holds.
    void points(const Layer &layer)
    {
        size_t start = beginChunk(out, kPnts);
        Vec3f low{}, high{};
        for (size_t i = 0; i < layer.points.size(); ++i) {
            const Vec3f &p = scene.point(layer.points[i]).position;
            putF4(out, p.x), putF4(out, p.y), putF4(out, p.z);
            // The box starts at the first point rather than at zero; otherwise a single point at
            // (5, 5, 5) would give a box reaching down to the origin.
            if (i == 0) low = high = p;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        endChunk(out, start);

        // the box is derived from the points, so it is computed, never carried over
        if (layer.points.empty()) return;
        start = beginChunk(out, kBbox);
        putF4(out, low.x), putF4(out, low.y), putF4(out, low.z);
        putF4(out, high.x), putF4(out, high.y), putF4(out, high.z);
        endChunk(out, start);
    }

    // One VMAP or VMAD chunk with its options; without entries it is written only when `always`.
    template <typename Entry, typename Take>
    bool mapChunk(LWID id, uint32_t m, const LayerMapRecord *record, bool always, std::vector<Entry> &list,
                  size_t &next, Take take)
    {
        const VMap &map = object.vmaps[m];
        size_t begin = next;
        // With entries on layers 0, 0, 1 and the cursor at 0, layer 0 takes two and leaves the
        // cursor at 2, where layer 1 finds its own. An entry left behind would block all those
        // after it.
        while (next < list.size() && take(list[next]))
            ++next;
        if (begin == next && !always) return true;
        // what a reader would refuse is not written
        uint32_t standard = standardDimension(map.type);
        // The sign is tested before the cast, which would turn a negative dimension into a huge
        // one. A standard dimension of 0 means the type has no fixed one, so only the general
        // limit applies.
        if (map.dimension < 0 || uint32_t(map.dimension) > kMaxDimension ||
            (standard != 0 && uint32_t(map.dimension) != standard))
            return refuse("map \"" + map.name + "\" of type " + lwidText(map.type) + " has dimension " +
                          std::to_string(map.dimension) +
                          (standard ? ", not " + std::to_string(standard)
                                    : "; readers take at most " + std::to_string(kMaxDimension)));
        // VMPA applies to the map chunk that follows it, so nothing may come between the two.
        if (record && record->hasOptions) {
            size_t start = beginChunk(out, kVmpa);
            out.insert(out.end(), record->options.begin(), record->options.end());
            endChunk(out, start);
        }
        size_t start = beginChunk(out, id);
        putU4(out, map.type);
        putU2(out, static_cast<uint32_t>(map.dimension));
        putS0(out, map.name);
        // The overload of entry() for the list's type picks the layout: a point index for VMAP,
        // point and polygon for VMAD. A map of dimension 0 stores the indices alone.
        for (size_t i = begin; i < next; ++i) {
            if (!entry(list[i])) return false;
            for (int d = 0; d < map.dimension; ++d)
                putF4(out, list[i].value[d]);
        }
        endChunk(out, start);
        return true;
    }

    bool entry(const PointEntry &value) { return vx(value.point, "point"); }
    // Layer index of the first polygon in the current run. VMAD counts polygons from the POLS
    // before it: in a run starting at 10, polygon 12 is written as 2. layer() sets this before it
    // writes the run's VMAD chunks.
    uint32_t runStart = 0;
    bool entry(const CornerEntry &value) { return vx(value.point, "point") && vx(value.polygon - runStart, "polygon"); }

    // the maps the file listed on the layer, in its order, then the others that have values here
    template <typename Write> bool maps(const Layer &layer, LWID id, Write write)
    {
        // Local to this call and unlike MapEntries::listed: it holds the maps already handled for
        // this layer and chunk type, so the second loop does not write them again.
        std::unordered_set<uint32_t> listed;
        for (const LayerMapRecord &record : layer.fileMaps) {
            auto found = mapIndex.find(mapKey(record.type, record.name));
            // A record whose map is no longer on the object is dropped. A map listed only under
            // the other chunk type falls to the second loop, without a record.
            if (record.chunk != id || found == mapIndex.end()) continue;
            listed.insert(found->second);
            if (!write(found->second, &record)) return false;
        }
        // Maps without values here are offered too; `write` decides whether anything comes of it.
        for (uint32_t m = 0; m < object.vmaps.size(); ++m)
            if (!listed.count(m) && !write(m, nullptr)) return false;
        return true;
    }

    // Needs begin < end, as the type of the whole chunk is read from the first polygon. Indices in
    // the error texts count within the layer.
    bool polygons(const Layer &layer, uint32_t layerIndex, uint32_t begin, uint32_t end)
    {
        size_t start = beginChunk(out, kPols);
        putU4(out, scene.polygon(layer.polygons[begin]).type);
        for (uint32_t i = begin; i < end; ++i) {
            PolygonIndex polygon = layer.polygons[i];
            const PolygonData &data = scene.polygon(polygon);
            if (data.cornerCount > kMaxCorners)
                return refuse("polygon " + std::to_string(i) + " has " + std::to_string(data.cornerCount) +
                              " corners; LWO2 holds at most 1023");
            if (data.flags > kMaxPolygonFlags)
                return refuse("polygon " + std::to_string(i) + " has flags " + std::to_string(data.flags) +
                              "; LWO2 holds six flag bits");
            // The low ten bits hold the corner count and the high six the flags, so 4 corners with
            // flags 1 give 4 + 1024 = 1028. The two limits above keep one from spilling into the
            // other.
            putU2(out, data.cornerCount | uint32_t(data.flags) << 10);
            for (uint32_t c = 0; c < data.cornerCount; ++c) {
                PointIndex point = scene.cornerPoint(polygon, c);
                // kNone is tested first because it is no index that scene.point() could take.
                if (point == kNone || scene.point(point).object != objectIndex ||
                    scene.point(point).layer != layerIndex)
                    return refuse("polygon " + std::to_string(i) + " has a corner outside its layer");
                if (!vx(localPoint[point], "point")) return false;
            }
        }
        endChunk(out, start);
        return true;
    }

    bool tags(const Layer &layer, uint32_t begin, uint32_t end)
    {
        for (const TagColumn *column : tagColumns) {
            const LWID type = column->type;
            // The chunk is begun before it is known whether a polygon of the run has a value; if
            // none does, `out` is cut back to `start` and no trace remains.
            size_t start = beginChunk(out, kPtag);
            putU4(out, type);
            bool any = false;
            for (uint32_t i = begin; i < end; ++i) {
                PolygonIndex polygon = layer.polygons[i];
                uint32_t value = column->value(polygon);
                if (value == kNone) continue;
                // A numeric column holds plain numbers, so only the others are checked against the
                // texts. Both kinds must fit the two-byte field.
                if (!column->numeric && value >= object.texts.size())
                    return refuse("polygon " + std::to_string(i) + " has a " + lwidText(type) + " tag with no text");
                if (value > 0xFFFF)
                    return refuse("polygon " + std::to_string(i) + " has " + lwidText(type) + " tag " +
                                  std::to_string(value) + "; LWO2 holds at most 65535");
                // Counted from the start of the run, as PTAG refers to the POLS before it.
                if (!vx(i - begin, "polygon")) return false;
                putU2(out, value);
                any = true;
            }
            if (any)
                endChunk(out, start);
            else
                out.resize(start);
        }
        return true;
    }

    bool layer(uint32_t layerIndex)
    {
        const Layer &layer = object.layers[layerIndex];
        if (!layerHeader(layer)) return false;
        points(layer);
        if (!maps(layer, kVmap, [&](uint32_t m, const LayerMapRecord *record) {
                // a map with no values anywhere and listed nowhere still exists: the first layer
                // carries it, empty
                MapEntries &list = entries[m];
                bool always =
                    record || (layerIndex == 0 && !list.listed && list.points.empty() && list.corners.empty());
                return mapChunk(kVmap, m, record, always, list.points, list.nextPoint,
                                [&](const PointEntry &value) { return value.layer == layerIndex; });
            }))
            return false;

        // one POLS per run of one type, with the tags and per-polygon values of that run
        for (uint32_t begin = 0, end; begin < layer.polygons.size(); begin = end) {
            LWID type = scene.polygon(layer.polygons[begin]).type;
            // A run ends where the type changes and equal types further on are not joined, which
            // keeps the polygon order: types A, A, B, A give three runs.
            for (end = begin + 1; end < layer.polygons.size() && scene.polygon(layer.polygons[end]).type == type;)
                ++end;
            if (!polygons(layer, layerIndex, begin, end) || !tags(layer, begin, end)) return false;
            runStart = begin;
            bool lastRun = end == layer.polygons.size();
            if (!maps(layer, kVmad, [&](uint32_t m, const LayerMapRecord *record) {
                    // a listed map with no values in the layer is written once, after the last run
                    auto inRun = [&](const CornerEntry &value) {
                        // An upper bound is enough, since earlier runs have already moved the
                        // cursor past their values.
                        return value.layer == layerIndex && value.polygon < end;
                    };
                    MapEntries &list = entries[m];
                    bool none = list.nextCorner == list.corners.size() || !inRun(list.corners[list.nextCorner]);
                    // The entry just before the cursor was the last one taken; if it is on this
                    // layer, an earlier run has written the chunk.
                    bool writtenBefore =
                        record && list.nextCorner > 0 && list.corners[list.nextCorner - 1].layer == layerIndex;
                    // Take a listed map and two runs. With values only in the first, run one
                    // writes them and run two finds writtenBefore set and writes nothing. With no
                    // values at all, run one is not the last and skips, and run two writes the
                    // empty chunk.
                    bool always = record && !(none && (!lastRun || writtenBefore));
                    return mapChunk(kVmad, m, record, always, list.corners, list.nextCorner, inRun);
                }))
                return false;
        }
        return true;
    }

    bool form()
    {
        size_t start = beginChunk(out, kForm);
        putU4(out, kLwo2);
        if (!indexObject() || !texts()) return false;
        size_t nextKept = 0;
        // Kept chunks from before the first layer go after the tag texts.
        keptChunks(nextKept, 0);
        for (uint32_t i = 0; i < object.layers.size(); ++i) {
            if (!layer(i)) return false;
            keptChunks(nextKept, i + 1);
        }
        // Writes what is left, such as chunks whose layersBefore is greater than the number of
        // layers the object has now.
        keptChunks(nextKept, UINT32_MAX);
        // The 8 bytes are the FORM id and its length field, which the length does not count. The
        // test comes before endChunk, as the length has only 32 bits; the chunks inside are
        // smaller and so fit too.
        if (out.size() - start - 8 > 0xFFFFFFFFu) return refuse("the object is larger than an LWO2 file can be");
        endChunk(out, start);
        return true;
    }
};

}  // namespace

// On failure `bytes` is left empty, so a caller never gets part of a file, and `error` says what
// could not be written.
bool writeLwo2(const Scene &scene, uint32_t object, std::vector<uint8_t> &bytes, Lwo2Error &error)
{
    error = {};
    bytes.clear();
    if (object >= scene.objectCount()) {
        error.status = Lwo2Status::Unwritable;
        error.what = "no object " + std::to_string(object) + " in the scene";
        return false;
    }
    error.path = scene.object(object).filename;
    Writer writer{scene, scene.object(object), object, bytes, error, {}, {}, {}, {}, {}};
    if (writer.form()) return true;
    bytes.clear();
    return false;
}

// Nothing is written to disk until the whole object has been built, so a refused object leaves a
// file already at `path` as it was.
bool writeLwo2File(const Scene &scene, uint32_t object, const std::string &path, Lwo2Error &error)
{
    std::vector<uint8_t> bytes;
    bool built = writeLwo2(scene, object, bytes, error);
    // writeLwo2 has put the object's own filename here; errors from this call, the disk write
    // included, should name the target instead.
    error.path = path;
    return built && writeWholeFile(path, bytes, error);
}

}  // namespace modeller
