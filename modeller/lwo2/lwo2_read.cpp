// Reading an LWO2 file into the scene. Each chunk is checked and decoded in one pass straight into
// the scene's own arrays; a chunk that fails a check rolls the scene back to where it stood before
// the read, so a bad file leaves the scene as it was. Arrays are sized from the bytes of the chunk
// that fills them, never from a count field. What the scene does not model goes into the object's
// Lwo2Layout; the entries of the map chunks are decoded in lwo2_read_map.cpp.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "modeller/fileformat/object_input.h"
#include "modeller/lwo2/chunk_order.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "modeller/lwo2/lwo2_read_map.h"
#include "modeller/scene/large_arrays.h"

namespace modeller {

namespace {

using namespace lwo2;

constexpr LWID kSmgp = lwid("SMGP"), kBnid = lwid("BNID"), kSurf = lwid("SURF"), kPart = lwid("PART"),
               kColr = lwid("COLR"), kBone = lwid("BONE"), kBnwt = lwid("BNWT"), kBnup = lwid("BNUP");

// Text tags hold a TAGS index; SMGP, BNID and types we do not know hold a plain number. A column the
// scene already has keeps its kind.
bool numericTag(const Scene &scene, LWID type)
{
    if (const TagColumn *column = scene.tagColumn(type)) return column->numeric;
    return !(type == kSurf || type == kPart || type == kColr || type == kBone || type == kBnwt || type == kBnup);
}

// A map by type and name, its name seen in the scene's record of it: a map is one type and name
// throughout a file, and its index then costs a few words a map, however long the name.
struct MapName {
    LWID type;
    std::string_view name;
    bool operator==(const MapName &) const = default;
};

struct MapNameHash {
    size_t operator()(const MapName &map) const noexcept
    {
        return std::hash<std::string_view>()(map.name) * 31 + map.type;
    }
};

// The layer being read: the most recent PNTS and POLS, which the indices of later chunks count from.
struct OpenLayer : EntryBases {
    uint32_t layer = kNone;
    bool hasPoints = false, hasPolygons = false;
    std::unordered_map<uint64_t, uint32_t> listedMaps;  // chunk and map number: the fileMaps record
    ChunkOrder perPolygonMaps;                          // the layer's VMAD maps as each POLS lists them
    std::vector<uint32_t> perPolygonRecords;            // where each of them has its fileMaps record
};

struct Reader {
    Scene &scene;
    std::span<const uint8_t> bytes;
    ObjectFileError &error;
    ReadProgress progress;  // through the input, when it is a file
    uint32_t object = 0;
    Lwo2Layout *layout = nullptr;  // the object's
    OpenLayer open;
    std::unordered_map<MapName, uint32_t, MapNameHash> mapIndex;  // the maps the file made, by number
    OffCornerBatches offCorner;                                   // by map, set once the file is read
    ChunkOrder tagTypes;                                          // as each POLS lists them
    std::vector<LWID> tagTypeOf;                                  // by number in tagTypes
    // a VMPA waiting for the map it applies to
    bool optionsPending = false;
    KeptChunk options;

    Object &target() { return scene.object(object); }

    bool corrupt(uint64_t offset, std::string what)
    {
        return fail(error, ObjectFileStatus::Corrupt, offset, std::move(what));
    }

    // A part's first point is the least the file gave it; an empty part starts where the next one
    // does, and no part starts before the one ahead of it. That splits the values as the file did
    // wherever the file's parts ascend, and reading our own output back gives the same split.
    static void settleLaterParts(std::vector<LayerMapRecord::LaterPart> &parts)
    {
        uint32_t next = kNone;
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            if (part->firstPoint == kNone)
                part->firstPoint = next;
            else
                next = part->firstPoint;
        uint32_t previous = 0;
        for (LayerMapRecord::LaterPart &part : parts)
            previous = part.firstPoint = std::max(previous, part.firstPoint);
    }

    // The layer's per-polygon maps take the order that every POLS agrees with.
    void finishLayer()
    {
        if (open.layer == kNone) return;
        std::vector<LayerMapRecord> &records = layout->layer(open.layer).fileMaps;
        for (LayerMapRecord &record : records)
            if (record.options) settleLaterParts(record.options->laterParts);
        if (open.perPolygonRecords.size() < 2) return;
        // the i-th place takes the record of the order's i-th map, moved a cycle of places at a
        // time, so that a layer of many maps is not copied aside
        const std::vector<uint32_t> order = open.perPolygonMaps.order();
        const std::vector<uint32_t> &places = open.perPolygonRecords;
        std::vector<bool> placed(order.size());
        for (size_t start = 0; start < order.size(); ++start) {
            if (placed[start]) continue;
            LayerMapRecord first = std::move(records[places[start]]);
            size_t at = start;
            for (; order[at] != start; at = order[at]) {
                records[places[at]] = std::move(records[places[order[at]]]);
                placed[at] = true;
            }
            records[places[at]] = std::move(first);
            placed[at] = true;
        }
    }

    void startLayer(int number)
    {
        finishLayer();
        open = {};
        open.layer = scene.addLayer(object, number);
    }

    // geometry before the first LAYR goes into an implied layer 0
    Layer &currentLayer()
    {
        if (open.layer == kNone) startLayer(0);
        return target().layers[open.layer];
    }

    KeptChunk kept(LWID id, const Cursor &body)
    {
        return {id, std::vector<uint8_t>(bytes.begin() + long(body.position), bytes.begin() + long(body.end)),
                static_cast<uint32_t>(target().layers.size())};
    }

    bool readTexts(Cursor body)
    {
        Object &owner = target();
        while (!body.atEnd()) {
            std::string text;
            if (!body.s0(text)) return corrupt(body.position, "TAGS text without its terminating zero");
            owner.textIndex.emplace(text, static_cast<uint32_t>(owner.texts.size()));
            owner.texts.push_back(std::move(text));
        }
        return true;
    }

    bool readLayer(Cursor body)
    {
        uint32_t number, flags;
        float pivot[3];
        if (!body.u2(number) || !body.u2(flags) || !body.f4(pivot[0]) || !body.f4(pivot[1]) || !body.f4(pivot[2]))
            return corrupt(body.position, "LAYR chunk too short for its header");
        std::string name;
        if (!body.s0(name)) return corrupt(body.position, "LAYR name without its terminating zero");
        startLayer(static_cast<int>(number));
        Layer &layer = target().layers[open.layer];
        layer.name = std::move(name);
        layer.flags = static_cast<uint16_t>(flags);
        layer.pivot = {pivot[0], pivot[1], pivot[2]};
        uint32_t parent;
        if (body.u2(parent) && parent != 0xFFFF) layer.parent = static_cast<int>(parent);
        layout->layer(open.layer)
            .extraHeader.assign(bytes.begin() + long(body.position), bytes.begin() + long(body.end));
        return true;
    }

    bool readPoints(Cursor body, uint64_t offset)
    {
        uint64_t size = body.remaining();
        if (size % 12) return corrupt(offset, "PNTS size " + std::to_string(size) + " is not a multiple of 12");
        Layer &layer = currentLayer();
        uint32_t count = static_cast<uint32_t>(size / 12);
        open.hasPoints = true;
        open.pointBase = PointIndex{scene.pointCount()};
        open.pointCount = count;
        scene.reserve(count, 0, 0);
        reserveLarge(layer.points, layer.points.size() + count);
        while (!body.atEnd()) {
            progress.at(body.position);
            Vec3f point;
            body.f4(point.x);
            body.f4(point.y);
            body.f4(point.z);
            scene.addPoint(object, open.layer, point);
        }
        return true;
    }

    bool readBoundingBox(Cursor body, uint64_t offset)
    {
        // derived from the points: the writer computes it afresh
        if (body.remaining() != 24)
            return corrupt(offset, "BBOX size " + std::to_string(body.remaining()) + " is not 24");
        currentLayer();
        return true;
    }

    bool readMap(LWID id, Cursor body, uint64_t offset)
    {
        const Layer &layer = currentLayer();
        std::vector<LayerMapRecord> &records = layout->layer(open.layer).fileMaps;
        bool perPolygon = id == kVmad;
        if (!open.hasPoints) return corrupt(offset, lwidText(id) + " before any PNTS");
        if (perPolygon && !open.hasPolygons) return corrupt(offset, "VMAD before any POLS");

        // the map: one (type, name) has one dimension throughout the file
        uint32_t type, dimension;
        std::string name;
        if (!body.u4(type) || !body.u2(dimension))
            return corrupt(body.position, lwidText(id) + " chunk too short for its header");
        if (!body.s0(name)) return corrupt(body.position, lwidText(id) + " name without its terminating zero");
        uint32_t standard = standardDimension(type);
        if (standard != 0 && dimension != standard)
            return corrupt(offset, lwidText(id) + " \"" + name + "\" of type " + lwidText(type) + " has dimension " +
                                       std::to_string(dimension) + ", not " + std::to_string(standard));
        if (dimension > kMaxDimension)
            return corrupt(offset,
                           lwidText(id) + " \"" + name + "\" has implausible dimension " + std::to_string(dimension));
        auto found = mapIndex.find(MapName{type, name});
        if (found == mapIndex.end()) {
            const uint32_t number = static_cast<uint32_t>(target().vmaps.size());
            found =
                mapIndex.emplace(MapName{type, scene.addVMap(object, type, name, int(dimension)).name}, number).first;
        }
        VMap &map = target().vmaps[found->second];
        if (uint32_t(map.dimension) != dimension)
            return corrupt(offset, lwidText(id) + " \"" + name + "\" has dimension " + std::to_string(dimension) +
                                       ", elsewhere " + std::to_string(map.dimension));

        // the record that keeps its options and its presence on this layer; the options of a
        // VMAP listed already start a later part of it, those of a VMAD are kept as a chunk of
        // their own
        if (perPolygon) open.perPolygonMaps.add(found->second);
        auto [listed, first] = open.listedMaps.try_emplace(uint64_t(perPolygon) << 32 | found->second,
                                                           static_cast<uint32_t>(records.size()));
        LayerMapRecord::LaterPart *laterPart = nullptr;
        if (first) {
            LayerMapRecord record{id, type, name};
            if (optionsPending) record.madeOptions().first = std::move(options.body);
            if (perPolygon) open.perPolygonRecords.push_back(listed->second);
            records.push_back(std::move(record));
        } else if (optionsPending && !perPolygon) {
            laterPart = &records[listed->second].madeOptions().laterParts.emplace_back();
            laterPart->firstPoint = kNone;
            laterPart->options = std::move(options.body);
        } else if (optionsPending) {
            layout->keptChunks.push_back(std::move(options));
        }
        optionsPending = false;
        // the layer's points of earlier PNTS chunks come before those the indices count from
        const uint32_t layerPointBase = static_cast<uint32_t>(layer.points.size()) - open.pointCount;

        return readMapEntries(scene, open, progress, id, body, map, dimension, laterPart, layerPointBase,
                              {offCorner, found->second}, error);
    }

    bool readPolygons(Cursor body, uint64_t offset)
    {
        Layer &layer = currentLayer();
        uint32_t type;
        if (!body.u4(type)) return corrupt(body.position, "POLS chunk too short for its type");
        if (!open.hasPoints) return corrupt(offset, "POLS before any PNTS");
        open.hasPolygons = true;
        open.polygonBase = PolygonIndex{scene.polygonCount()};
        open.perPolygonMaps.startList();
        tagTypes.startList();

        // counted first, so that the arrays are sized once; the count stops where the entries go wrong
        size_t polygons = 0, corners = 0;
        for (Cursor count = body; !count.atEnd(); ++polygons) {
            uint32_t countAndFlags, point;
            if (!count.u2(countAndFlags)) break;
            uint32_t cornerCount = countAndFlags & kMaxCorners;
            uint32_t i = 0;
            while (i < cornerCount && count.vx(point))
                ++i;
            corners += i;
        }
        scene.reserve(0, polygons, corners);
        reserveLarge(layer.polygons, layer.polygons.size() + polygons);

        PointIndex cornerPoints[kMaxCorners];
        while (!body.atEnd()) {
            uint64_t entry = body.position;
            progress.at(entry);
            uint32_t countAndFlags;
            if (!body.u2(countAndFlags)) return cutShort(error, body, kPols);
            uint32_t cornerCount = countAndFlags & kMaxCorners;
            if (body.remaining() < 2 * uint64_t(cornerCount))
                return corrupt(entry, "POLS polygon of " + std::to_string(cornerCount) +
                                          " corners runs past the end of the chunk");
            for (uint32_t i = 0; i < cornerCount; ++i) {
                uint32_t point;
                if (!body.vx(point)) return cutShort(error, body, kPols);
                if (point >= open.pointCount)
                    return corrupt(entry, "POLS point index " + std::to_string(point) + " out of range (" +
                                              std::to_string(open.pointCount) + " points)");
                cornerPoints[i] = open.pointBase + point;
            }
            scene.addPolygon(object, open.layer, type, std::span<const PointIndex>(cornerPoints, cornerCount),
                             static_cast<uint16_t>(countAndFlags >> 10));
        }
        open.polygonCount = scene.polygonCount() - indexValue(open.polygonBase);
        return true;
    }

    bool readTags(Cursor body, uint64_t offset)
    {
        currentLayer();
        uint32_t type;
        if (!body.u4(type)) return corrupt(body.position, "PTAG chunk too short for its type");
        if (!open.hasPolygons) return corrupt(offset, "PTAG before any POLS");
        bool numeric = numericTag(scene, type);
        if (tagTypes.add(type) == tagTypeOf.size()) tagTypeOf.push_back(type);
        TagColumn &column = scene.ensureTagColumn(type, numeric);
        column.values.prepare(entriesAtLeast(body, 6), scene.polygonCount());
        const size_t texts = target().texts.size();
        while (!body.atEnd()) {
            uint64_t entry = body.position;
            progress.at(entry);
            uint32_t polygon, value;
            if (!body.vx(polygon) || !body.u2(value)) return cutShort(error, body, kPtag);
            if (polygon >= open.polygonCount)
                return corrupt(entry, "PTAG polygon index " + std::to_string(polygon) + " out of range (" +
                                          std::to_string(open.polygonCount) + " polygons)");
            if (!numeric && value >= texts)
                return corrupt(entry, "PTAG " + lwidText(type) + " tag index " + std::to_string(value) +
                                          " out of range (" + std::to_string(texts) + " TAGS texts)");
            column.values.set(indexValue(open.polygonBase + polygon), &value, scene.polygonCount());
        }
        return true;
    }

    bool readChunk(LWID id, Cursor body, uint64_t offset)
    {
        // a VMPA applies to the map right after it; before anything else it is an ordinary chunk
        if (optionsPending && id != kVmap && id != kVmad) {
            layout->keptChunks.push_back(std::move(options));
            optionsPending = false;
        }
        if (id == kVmpa) {
            options = kept(id, body);
            optionsPending = true;
            return true;
        }
        if (id == kTags) return readTexts(body);
        if (id == kLayr) return readLayer(body);
        if (id == kPnts) return readPoints(body, offset);
        if (id == kBbox) return readBoundingBox(body, offset);
        if (id == kVmap || id == kVmad) return readMap(id, body, offset);
        if (id == kPols) return readPolygons(body, offset);
        if (id == kPtag) return readTags(body, offset);
        layout->keptChunks.push_back(kept(id, body));
        return true;
    }

    bool readForm()
    {
        if (!checkFormHeader(bytes.first(std::min<size_t>(bytes.size(), 12)), bytes.size(), error)) return false;
        const uint64_t end = bytes.size();

        // the chunks, each bounded by the FORM
        uint64_t position = 12;
        while (position < end) {
            Cursor chunk{bytes, position, end};
            uint32_t id, chunkSize;
            if (!chunk.u4(id) || !chunk.u4(chunkSize)) return corrupt(position, "truncated chunk header");
            for (int shift = 24; shift >= 0; shift -= 8) {
                uint8_t letter = uint8_t(id >> shift);
                if (letter < 0x20 || letter > 0x7E) return corrupt(position, "chunk id is not printable text");
            }
            if (position + 8 + chunkSize > end)
                return corrupt(position, lwidText(id) + " chunk size " + std::to_string(chunkSize) +
                                             " runs past the end of the FORM");
            Cursor body{bytes, position + 8, position + 8 + chunkSize};
            if (!readChunk(id, body, position)) return false;
            // the pad byte of an odd chunk may be missing at the very end
            position = std::min(body.end + (chunkSize & 1), end);
            progress.at(position);
        }
        if (optionsPending) layout->keptChunks.push_back(std::move(options));
        finishLayer();
        for (auto &[map, batch] : offCorner)
            target().vmaps[map].setOffCornerValues(batch);
        for (uint32_t type : tagTypes.order())
            layout->tagOrder.push_back(tagTypeOf[type]);
        return true;
    }
};

// A parent that names no layer, or that closes a cycle, means no parent.
void resolveParents(std::deque<Layer> &layers)
{
    std::unordered_map<int, uint32_t> byNumber;
    for (uint32_t i = 0; i < layers.size(); ++i)
        byNumber.emplace(layers[i].number, i);
    auto parentOf = [&](uint32_t layer) -> uint32_t {
        auto found = byNumber.find(layers[layer].parent);
        return layers[layer].parent < 0 || found == byNumber.end() ? kNone : found->second;
    };
    for (Layer &layer : layers)
        if (layer.parent >= 0 && !byNumber.count(layer.parent)) layer.parent = -1;

    // walk up from each layer; meeting the walk's own path is a cycle, broken at the link that closes it
    enum : uint8_t { Unvisited, OnPath, Done };
    std::vector<uint8_t> state(layers.size(), Unvisited);
    for (uint32_t start = 0; start < layers.size(); ++start) {
        uint32_t layer = start;
        while (layer != kNone && state[layer] == Unvisited) {
            state[layer] = OnPath;
            uint32_t parent = parentOf(layer);
            if (parent != kNone && state[parent] == OnPath) {
                layers[layer].parent = -1;
                parent = kNone;
            }
            layer = parent;
        }
        for (layer = start; layer != kNone && state[layer] == OnPath; layer = parentOf(layer))
            state[layer] = Done;
    }
}

}  // namespace

bool readLwo2(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
              ObjectFileError &error, ObjectInput *input)
{
    error = {};
    error.path = name;
    const Scene::Extent before = scene.extent();
    Reader reader{scene, bytes, error, {input, 0}, 0, nullptr, {}, {}, {}, {}, {}, false, {}};
    reader.object = scene.addObject(name);
    reader.layout = &layoutOf(scene.object(reader.object));
    bool read = reader.readForm();
    // what was read past the end of a file that shrank under its mapping is zeros, not the file
    if (input && !input->stayedWhole(error)) read = false;
    if (!read) {
        scene.rollBack(before);
        return false;
    }
    resolveParents(scene.object(reader.object).layers);
    object = reader.object;
    return true;
}

}  // namespace modeller
