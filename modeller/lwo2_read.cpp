// Reading an LWO2 file into the scene. The file is parsed and checked completely into plain
// records first; only a file that passed every check is added to the scene, so a bad file leaves
// the scene as it was. Every buffer grows with the bytes actually read, never with a count field.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "lwo2.h"
#include "lwo2_chunks.h"

namespace modeller {

namespace {

using namespace lwo2;

// Recognised only so that readForm() can name these relatives in its error.
constexpr LWID kLwob = lwid("LWOB"), kLwlo = lwid("LWLO"), kLwo3 = lwid("LWO3");
constexpr LWID kSmgp = lwid("SMGP"), kBnid = lwid("BNID"), kSurf = lwid("SURF"), kPart = lwid("PART"),
               kColr = lwid("COLR"), kBone = lwid("BONE"), kBnwt = lwid("BNWT"), kBnup = lwid("BNUP");

// Text tags hold a TAGS index; SMGP, BNID and types we do not know hold a plain number. A column the
// scene already has keeps its kind.
bool numericTag(const Scene &scene, LWID type)
{
    // readTags() and addToScene() both ask this, and get the same answer because the scene is not
    // changed between them. For a text type the answer makes readTags() check each value against
    // the texts.
    if (const TagColumn *column = scene.tagColumn(type)) return column->numeric;
    return !(type == kSurf || type == kPart || type == kColr || type == kBone || type == kBnwt || type == kBnup);
}

struct ReadPolygon {
    LWID type;
    uint16_t flags;
    // Index into the layer's corners, where the polygon's corners lie in one run.
    uint32_t firstCorner;
    uint32_t cornerCount;
};

struct ReadTag {
    LWID type;
    uint32_t polygon;  // in the layer
    uint32_t value;
};

// One map value of either kind. Its numbers lie in ReadObject::floats from firstFloat on, as many
// as the map's dimension.
struct ReadValue {
    uint32_t map;
    uint32_t point;    // in the layer
    uint32_t polygon;  // in the layer, kNone for a per-point value
    uint32_t firstFloat;
};

struct ReadLayer {
    Layer header;  // everything but the points and polygons
    std::vector<Vec3f> points;
    std::vector<ReadPolygon> polygons;
    std::vector<uint32_t> corners;  // point indices in the layer
    std::vector<ReadTag> tags;
    std::vector<ReadValue> values;
    std::unordered_set<std::string> listedMaps;  // chunk, type and name of each fileMaps record
    // the most recent PNTS and POLS chunks, which the indices of later chunks count from
    bool hasPoints = false, hasPolygons = false;
    // A layer may have several PNTS chunks. After one of 8 points, a second of 4 sets base 8 and
    // count 4, and index 1 in a later chunk means the layer's point 9. Polygons work alike.
    uint32_t pointBase = 0, pointCount = 0;
    uint32_t polygonBase = 0, polygonCount = 0;
};

struct ReadMap {
    LWID type;
    std::string name;
    uint32_t dimension;
};

struct ReadObject {
    std::vector<ReadLayer> layers;
    std::vector<std::string> texts;
    std::vector<ReadMap> maps;
    std::unordered_map<std::string, uint32_t> mapIndex;  // key: type and name
    // The numbers of all map values of all layers, so that a value needs no allocation of its own.
    std::vector<float> floats;
    std::vector<KeptChunk> kept;
    std::vector<LWID> tagOrder;
    std::unordered_set<LWID> tagTypes;
    // a VMPA waiting for the map it applies to
    bool optionsPending = false;
    // Holds something only while optionsPending is true.
    KeptChunk options;
};

// Parses into object and reads the scene only to learn the kind of existing tag columns.
// readForm() walks the chunks and readChunk() hands each to its method. Cursors are passed by
// value, so a method moves only its own copy.
struct Reader {
    const Scene &scene;
    std::span<const uint8_t> bytes;
    Lwo2Error &error;
    ReadObject object;

    // Returns false so that a caller can report and leave in one statement. Every caller passes
    // the false straight up, so the first problem found is the one reported.
    bool fail(Lwo2Status status, uint64_t offset, std::string what)
    {
        error.status = status;
        error.offset = offset;
        error.what = std::move(what);
        return false;
    }
    bool corrupt(uint64_t offset, std::string what) { return fail(Lwo2Status::Corrupt, offset, std::move(what)); }
    bool cutShort(const Cursor &cursor, LWID id)
    {
        return corrupt(cursor.position, lwidText(id) + " chunk ends inside an entry");
    }

    // geometry before the first LAYR goes into an implied layer 0
    ReadLayer &currentLayer()
    {
        // The reference is good until the next layer is appended, which may move the vector, so
        // each chunk's method asks for it afresh.
        if (object.layers.empty()) object.layers.emplace_back();
        return object.layers.back();
    }

    // Copies the body, since the file's bytes are only borrowed. The layer count records where the
    // chunk stood among the layers, 0 meaning before the first.
    void keep(LWID id, const Cursor &body)
    {
        KeptChunk chunk;
        chunk.id = id;
        chunk.body.assign(bytes.begin() + body.position, bytes.begin() + body.end);
        chunk.layersBefore = static_cast<uint32_t>(object.layers.size());
        object.kept.push_back(std::move(chunk));
    }

    // Several TAGS chunks add to one list, so tag indices run on across them.
    bool readTexts(Cursor body)
    {
        while (!body.atEnd()) {
            std::string text;
            if (!body.s0(text)) return corrupt(body.position, "TAGS text without its terminating zero");
            object.texts.push_back(std::move(text));
        }
        return true;
    }

    bool readLayer(Cursor body)
    {
        // Built aside and appended only when the header is complete.
        ReadLayer layer;
        uint32_t number, flags;
        float pivot[3];
        if (!body.u2(number) || !body.u2(flags) || !body.f4(pivot[0]) || !body.f4(pivot[1]) || !body.f4(pivot[2]))
            return corrupt(body.position, "LAYR chunk too short for its header");
        if (!body.s0(layer.header.name)) return corrupt(body.position, "LAYR name without its terminating zero");
        layer.header.number = static_cast<int>(number);
        layer.header.flags = static_cast<uint16_t>(flags);
        layer.header.pivot = {pivot[0], pivot[1], pivot[2]};
        uint32_t parent;
        // The parent is optional: a chunk that ends before it, or the value 0xFFFF, leaves the
        // default. Bytes after it are kept as they are in extraHeader.
        if (body.u2(parent) && parent != 0xFFFF) layer.header.parent = static_cast<int>(parent);
        layer.header.extraHeader.assign(bytes.begin() + body.position, bytes.begin() + body.end);
        object.layers.push_back(std::move(layer));
        return true;
    }

    bool readPoints(Cursor body, uint64_t offset)
    {
        uint64_t size = body.remaining();
        // A point is three 4-byte floats, so 36 bytes are 3 points. With the size checked here,
        // the f4 calls in the loop cannot run short and need no test.
        if (size % 12) return corrupt(offset, "PNTS size " + std::to_string(size) + " is not a multiple of 12");
        ReadLayer &layer = currentLayer();
        layer.hasPoints = true;
        layer.pointBase = static_cast<uint32_t>(layer.points.size());
        layer.pointCount = static_cast<uint32_t>(size / 12);
        layer.points.reserve(layer.points.size() + layer.pointCount);
        while (!body.atEnd()) {
            Vec3f point;
            body.f4(point.x);
            body.f4(point.y);
            body.f4(point.z);
            layer.points.push_back(point);
        }
        return true;
    }

    bool readBoundingBox(Cursor body, uint64_t offset)
    {
        // derived from the points: the writer computes it afresh
        if (body.remaining() != 24)
            return corrupt(offset, "BBOX size " + std::to_string(body.remaining()) + " is not 24");
        // Called only for its effect: a BBOX ahead of any LAYR still starts the implied layer.
        currentLayer();
        return true;
    }

    // Reads a VMAP or a VMAD, whose entries differ only in the polygon index. The map itself
    // belongs to the object and may be continued by chunks in other layers, while its values and
    // its record belong to the current layer.
    bool readMap(LWID id, Cursor body, uint64_t offset)
    {
        ReadLayer &layer = currentLayer();
        bool perPolygon = id == kVmad;
        if (!layer.hasPoints) return corrupt(offset, lwidText(id) + " before any PNTS");
        if (perPolygon && !layer.hasPolygons) return corrupt(offset, "VMAD before any POLS");

        // the map: one (type, name) has one dimension throughout the file
        uint32_t type, dimension;
        std::string name;
        if (!body.u4(type) || !body.u2(dimension))
            return corrupt(body.position, lwidText(id) + " chunk too short for its header");
        if (!body.s0(name)) return corrupt(body.position, lwidText(id) + " name without its terminating zero");
        uint32_t standard = standardDimension(type);
        // A standard dimension of 0 means the type has no fixed one, and then only the upper limit
        // and the map's other chunks bind it.
        if (standard != 0 && dimension != standard)
            return corrupt(offset, lwidText(id) + " \"" + name + "\" of type " + lwidText(type) + " has dimension " +
                                       std::to_string(dimension) + ", not " + std::to_string(standard));
        if (dimension > kMaxDimension)
            return corrupt(offset,
                           lwidText(id) + " \"" + name + "\" has implausible dimension " + std::to_string(dimension));
        std::string key = mapKey(type, name);
        // The number offered is the place the map would get at the end of maps. If the key is
        // known, emplace changes nothing and gives the earlier number, so mapIndex and maps stay
        // in step.
        auto [found, added] = object.mapIndex.emplace(key, static_cast<uint32_t>(object.maps.size()));
        if (added) object.maps.push_back({type, name, dimension});
        uint32_t map = found->second;
        // Can fail only for a map met before, because a new one has just taken this dimension.
        if (object.maps[map].dimension != dimension)
            return corrupt(offset, lwidText(id) + " \"" + name + "\" has dimension " + std::to_string(dimension) +
                                       ", elsewhere " + std::to_string(object.maps[map].dimension));

        // the record that keeps its options and its presence on this layer
        if (layer.listedMaps.insert(lwidText(id) + key).second) {
            LayerMapRecord record{id, type, name, object.optionsPending, {}};
            if (object.optionsPending) record.options = std::move(object.options.body);
            layer.header.fileMaps.push_back(std::move(record));
        }
        // Options serve one map chunk only, and their body may have been moved away above.
        object.optionsPending = false;

        // the entries, indices relative to the most recent PNTS and POLS
        while (!body.atEnd()) {
            uint64_t entry = body.position;
            // firstFloat is taken before the entry's numbers are appended, so it points at the
            // first of them.
            ReadValue value{map, 0, kNone, static_cast<uint32_t>(object.floats.size())};
            if (!body.vx(value.point)) return cutShort(body, id);
            if (perPolygon && !body.vx(value.polygon)) return cutShort(body, id);
            // Checked for the whole entry at once, so the f4 calls below cannot fail and floats
            // grows only by numbers that are present.
            if (body.remaining() < 4 * uint64_t(dimension)) return cutShort(body, id);
            for (uint32_t i = 0; i < dimension; ++i) {
                float number;
                body.f4(number);
                object.floats.push_back(number);
            }
            // The index is compared with the latest PNTS chunk alone and only then shifted. With
            // base 8 and count 4, index 3 becomes 11 and index 4 is refused.
            if (value.point >= layer.pointCount)
                return corrupt(entry, lwidText(id) + " point index " + std::to_string(value.point) + " out of range (" +
                                          std::to_string(layer.pointCount) + " points)");
            if (perPolygon && value.polygon >= layer.polygonCount)
                return corrupt(entry, "VMAD polygon index " + std::to_string(value.polygon) + " out of range (" +
                                          std::to_string(layer.polygonCount) + " polygons)");
            value.point += layer.pointBase;
            if (perPolygon) value.polygon += layer.polygonBase;
            layer.values.push_back(value);
        }
        return true;
    }

    bool readPolygons(Cursor body, uint64_t offset)
    {
        ReadLayer &layer = currentLayer();
        uint32_t type;
        if (!body.u4(type)) return corrupt(body.position, "POLS chunk too short for its type");
        if (!layer.hasPoints) return corrupt(offset, "POLS before any PNTS");
        layer.hasPolygons = true;
        layer.polygonBase = static_cast<uint32_t>(layer.polygons.size());
        while (!body.atEnd()) {
            uint64_t entry = body.position;
            uint32_t countAndFlags;
            if (!body.u2(countAndFlags)) return cutShort(body, kPols);
            // One 16-bit number holds both: the low 10 bits are the corner count and the upper 6
            // the flags. 0x0404 gives flags 1 and 4 corners.
            ReadPolygon polygon{type, static_cast<uint16_t>(countAndFlags >> 10),
                                static_cast<uint32_t>(layer.corners.size()), countAndFlags & lwo2::kMaxCorners};
            // An index takes 2 or 4 bytes, so 2 per corner is the least a polygon needs. Long
            // indices can pass this and still run out, which the vx test in the loop catches.
            if (body.remaining() < 2 * uint64_t(polygon.cornerCount))
                return corrupt(entry, "POLS polygon of " + std::to_string(polygon.cornerCount) +
                                          " corners runs past the end of the chunk");
            for (uint32_t i = 0; i < polygon.cornerCount; ++i) {
                uint32_t point;
                if (!body.vx(point)) return cutShort(body, kPols);
                if (point >= layer.pointCount)
                    return corrupt(entry, "POLS point index " + std::to_string(point) + " out of range (" +
                                              std::to_string(layer.pointCount) + " points)");
                // Stored as an index within the layer. addToScene() adds the scene's offset later.
                layer.corners.push_back(layer.pointBase + point);
            }
            layer.polygons.push_back(polygon);
        }
        // Set only after the loop, when the number of polygons is known. A POLS chunk without any
        // leaves 0, so every index that counts from it is out of range.
        layer.polygonCount = static_cast<uint32_t>(layer.polygons.size()) - layer.polygonBase;
        return true;
    }

    bool readTags(Cursor body, uint64_t offset)
    {
        ReadLayer &layer = currentLayer();
        uint32_t type;
        if (!body.u4(type)) return corrupt(body.position, "PTAG chunk too short for its type");
        if (!layer.hasPolygons) return corrupt(offset, "PTAG before any POLS");
        bool numeric = numericTag(scene, type);
        // Keeps the order in which types first appear. A type is noted even if its chunk has no
        // entries, so it still gets a column.
        if (object.tagTypes.insert(type).second) object.tagOrder.push_back(type);
        while (!body.atEnd()) {
            uint64_t entry = body.position;
            ReadTag tag{type, 0, 0};
            if (!body.vx(tag.polygon) || !body.u2(tag.value)) return cutShort(body, kPtag);
            if (tag.polygon >= layer.polygonCount)
                return corrupt(entry, "PTAG polygon index " + std::to_string(tag.polygon) + " out of range (" +
                                          std::to_string(layer.polygonCount) + " polygons)");
            // Compared with the texts read so far, so the TAGS chunk must come before the PTAG
            // that uses it.
            if (!numeric && tag.value >= object.texts.size())
                return corrupt(entry, "PTAG " + lwidText(type) + " tag index " + std::to_string(tag.value) +
                                          " out of range (" + std::to_string(object.texts.size()) + " TAGS texts)");
            tag.polygon += layer.polygonBase;
            layer.tags.push_back(tag);
        }
        return true;
    }

    bool readChunk(LWID id, Cursor body, uint64_t offset)
    {
        // a VMPA applies to the map right after it; before anything else it is an ordinary chunk
        if (object.optionsPending && id != kVmap && id != kVmad) {
            // Also reached by a second VMPA in a row: the first goes to the kept chunks and the
            // new one becomes the pending one.
            object.kept.push_back(std::move(object.options));
            object.optionsPending = false;
        }
        if (id == kVmpa) {
            // keep() builds the chunk with its place among the layers, and it is then taken off
            // the list again to wait. If no map follows, it returns to the list with that place
            // unchanged.
            keep(id, body);
            object.options = std::move(object.kept.back());
            object.kept.pop_back();
            object.optionsPending = true;
            return true;
        }
        if (id == kTags) return readTexts(body);
        if (id == kLayr) return readLayer(body);
        if (id == kPnts) return readPoints(body, offset);
        if (id == kBbox) return readBoundingBox(body, offset);
        if (id == kVmap || id == kVmad) return readMap(id, body, offset);
        if (id == kPols) return readPolygons(body, offset);
        if (id == kPtag) return readTags(body, offset);
        // Chunks not handled above are carried along as raw bytes instead of being refused.
        keep(id, body);
        return true;
    }

    bool readForm()
    {
        // the IFF header: FORM, its size, and the type that tells LWO2 from its relatives
        uint64_t length = bytes.size();
        Cursor header{bytes, 0, length};
        uint32_t form = 0, size = 0, type = 0;
        bool complete = header.u4(form) && header.u4(size) && header.u4(type);
        // With four bytes present a wrong id means another format, even in a very short file.
        // Below four bytes nothing can be told, and the next test reports the file as cut off.
        if (length >= 4 && form != kForm) return fail(Lwo2Status::NotLwo2, 0, "not LWO2: no IFF FORM header");
        if (!complete) return corrupt(length, "file ends inside the FORM header");
        if (type == kLwob || type == kLwlo)
            return fail(Lwo2Status::NotLwo2, 8, "not LWO2: an LWOB file (the older object format)");
        if (type == kLwo3) return fail(Lwo2Status::NotLwo2, 8, "not LWO2: an LWO3 file (the newer object format)");
        if (type != kLwo2) return fail(Lwo2Status::NotLwo2, 8, "not LWO2: a FORM of type " + lwidText(type));
        if (size < 4) return corrupt(4, "FORM size " + std::to_string(size) + " is below 4");
        // The size leaves out the 8 bytes of id and size but includes the 4 of the type, so size 4
        // means end 12 and no chunks. Widening first keeps a size near the 32-bit limit from
        // wrapping.
        uint64_t end = 8 + uint64_t(size);
        if (end > length)
            return corrupt(4, "FORM size " + std::to_string(size) + " runs past the end of the file (" +
                                  std::to_string(length) + " bytes)");
        if (end < length) return corrupt(end, std::to_string(length - end) + " bytes after the end of the FORM");

        // the chunks, each bounded by the FORM
        uint64_t position = 12;
        while (position < end) {
            Cursor chunk{bytes, position, end};
            uint32_t id, chunkSize;
            if (!chunk.u4(id) || !chunk.u4(chunkSize)) return corrupt(position, "truncated chunk header");
            // Looks at the four bytes of the id from the first to the last, accepting space to
            // tilde. A misplaced position tends to show up here, and the id is printed in later
            // messages.
            for (int shift = 24; shift >= 0; shift -= 8) {
                uint8_t letter = uint8_t(id >> shift);
                if (letter < 0x20 || letter > 0x7E) return corrupt(position, "chunk id is not printable text");
            }
            // position is 64 bits wide, so the sum cannot wrap for any 32-bit chunk size.
            if (position + 8 + chunkSize > end)
                return corrupt(position, lwidText(id) + " chunk size " + std::to_string(chunkSize) +
                                             " runs past the end of the FORM");
            Cursor body{bytes, position + 8, position + 8 + chunkSize};
            if (!readChunk(id, body, position)) return false;
            // the pad byte of an odd chunk may be missing at the very end
            position = std::min(body.end + (chunkSize & 1), end);
        }
        // A VMPA that ends the file has no map to apply to and is kept as an ordinary chunk.
        if (object.optionsPending) object.kept.push_back(std::move(object.options));
        return true;
    }
};

// A parent that names no layer, or that closes a cycle, means no parent.
void resolveParents(std::vector<ReadLayer> &layers)
{
    // When layers share a number, emplace keeps the first, so a parent number means the earliest
    // such layer.
    std::unordered_map<int, uint32_t> byNumber;
    for (uint32_t i = 0; i < layers.size(); ++i)
        byNumber.emplace(layers[i].header.number, i);
    // Gives the parent's position in layers, or kNone at the top of a chain.
    auto parentOf = [&](uint32_t layer) -> uint32_t {
        auto found = byNumber.find(layers[layer].header.parent);
        return layers[layer].header.parent < 0 || found == byNumber.end() ? kNone : found->second;
    };
    for (ReadLayer &layer : layers)
        if (layer.header.parent >= 0 && !byNumber.count(layer.header.parent)) layer.header.parent = -1;

    // walk up from each layer; meeting the walk's own path is a cycle, broken at the link that closes it
    enum : uint8_t { Unvisited, OnPath, Done };
    // OnPath marks layers of the walk under way, Done those of finished walks. A walk stops at a
    // Done layer, so each layer is walked only once.
    std::vector<uint8_t> state(layers.size(), Unvisited);
    for (uint32_t start = 0; start < layers.size(); ++start) {
        uint32_t layer = start;
        while (layer != kNone && state[layer] == Unvisited) {
            state[layer] = OnPath;
            uint32_t parent = parentOf(layer);
            // For layers 0, 1 and 2 with parents 1, 2 and 0, the walk from 0 reaches 2, finds 0 on
            // its path and clears the parent of 2. A layer that is its own parent is caught too,
            // as it is marked before its parent is looked at.
            if (parent != kNone && state[parent] == OnPath) {
                layers[layer].header.parent = -1;
                parent = kNone;
            }
            layer = parent;
        }
        // The path must be marked Done before the next start. Otherwise a later layer leading into
        // this chain would look like a cycle and lose its parent.
        for (layer = start; layer != kNone && state[layer] == OnPath; layer = parentOf(layer))
            state[layer] = Done;
    }
}

// Has no failure path, because all indices were checked while reading. It moves strings and
// vectors out of read, which is used up afterwards. Maps and tag columns are made before the
// layers whose values go into them.
uint32_t addToScene(Scene &scene, ReadObject &read, const std::string &name)
{
    uint32_t object = scene.addObject(name);
    Object &target = scene.object(object);
    for (std::string &text : read.texts) {
        // A repeated text is appended again so that the file's tag indices still fit, while
        // textIndex keeps the first place of it.
        target.textIndex.emplace(text, static_cast<uint32_t>(target.texts.size()));
        target.texts.push_back(std::move(text));
    }
    std::vector<VMap *> maps;
    // Filled in the order of read.maps, so ReadValue::map indexes this list directly.
    for (const ReadMap &map : read.maps)
        maps.push_back(&scene.addVMap(object, map.type, map.name, static_cast<int>(map.dimension)));
    for (LWID type : read.tagOrder)
        scene.ensureTagColumn(type, numericTag(scene, type));

    for (ReadLayer &layerRead : read.layers) {
        uint32_t layer = scene.addLayer(object, layerRead.header.number);
        Layer &header = target.layers[layer];
        header.name = std::move(layerRead.header.name);
        header.flags = layerRead.header.flags;
        header.pivot = layerRead.header.pivot;
        header.parent = layerRead.header.parent;
        header.extraHeader = std::move(layerRead.header.extraHeader);
        header.fileMaps = std::move(layerRead.header.fileMaps);

        // Taken before the layer's points are added, so the layer's point i becomes pointBase + i.
        // polygonBase below works the same way.
        PointIndex pointBase = scene.pointCount();
        for (const Vec3f &point : layerRead.points)
            scene.addPoint(object, layer, point);
        PolygonIndex polygonBase = scene.polygonCount();
        // Shifted in place from the layer to the scene, so that addPolygon() can be given a view
        // of the list without a copy. With pointBase 100, corner 11 becomes 111.
        for (uint32_t &corner : layerRead.corners)
            corner += pointBase;
        for (const ReadPolygon &polygon : layerRead.polygons)
            scene.addPolygon(
                object, layer, polygon.type,
                std::span<const PointIndex>(layerRead.corners).subspan(polygon.firstCorner, polygon.cornerCount),
                polygon.flags);
        for (const ReadTag &tag : layerRead.tags)
            scene.setTagValue(polygonBase + tag.polygon, tag.type, tag.value);
        // Must follow the polygons, which corner values refer to. kNone in polygon tells a VMAP
        // value from a VMAD one.
        for (const ReadValue &value : layerRead.values) {
            const float *numbers = read.floats.data() + value.firstFloat;
            if (value.polygon == kNone)
                maps[value.map]->setPointValue(pointBase + value.point, numbers);
            else
                maps[value.map]->setCornerValue(pointBase + value.point, polygonBase + value.polygon, numbers);
        }
    }
    target.keptChunks = std::move(read.kept);
    target.tagOrder = std::move(read.tagOrder);
    return object;
}

}  // namespace

std::string Lwo2Error::message() const
{
    // These two kinds concern the file as a whole, so an offset would mean nothing.
    if (status == Lwo2Status::IoError || status == Lwo2Status::Unwritable) return path + ": " + what;
    return path + ": offset " + std::to_string(offset) + ": " + what;
}

bool readLwo2(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object, Lwo2Error &error)
{
    error = {};
    error.path = name;
    Reader reader{scene, bytes, error, {}};
    if (!reader.readForm()) return false;
    // Runs between reading and adding because addToScene() copies each parent as it stands. On a
    // failed read neither the scene nor object is touched.
    resolveParents(reader.object.layers);
    object = addToScene(scene, reader.object, name);
    return true;
}

bool readLwo2File(Scene &scene, const std::string &path, uint32_t &object, Lwo2Error &error)
{
    error = {};
    error.path = path;
    // stdio, whose errors are reported rather than thrown: a directory or a failing disk is a
    // read error like any other
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error.status = Lwo2Status::IoError;
        error.what = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    // fread gives 0 both at the end of the file and on an error, so ferror must tell them apart
    // afterwards, before fclose ends the stream.
    while (size_t count = std::fread(buffer, 1, sizeof buffer, file))
        bytes.insert(bytes.end(), buffer, buffer + count);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error.status = Lwo2Status::IoError;
        error.what = "cannot read the file";
        return false;
    }
    // The path also serves as the object's name. An empty file arrives here as no bytes and is
    // reported as ending inside the FORM header.
    return readLwo2(scene, bytes, path, object, error);
}

}  // namespace modeller
