// Reading an LWO2 file into the scene. Each chunk is checked and decoded in one pass straight into
// the scene's own arrays; a chunk that fails a check rolls the scene back to where it stood before
// the read, so a bad file leaves the scene as it was. Arrays are sized from the bytes of the chunk
// that fills them, never from a count field.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "modeller/scene/large_arrays.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "modeller/lwo2/lwo2_input.h"
#include "modeller/lwo2/run_order.h"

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

// The layer being read: the most recent PNTS and POLS, which the indices of later chunks count from.
struct OpenLayer {
    uint32_t layer = kNone;
    bool hasPoints = false, hasPolygons = false;
    PointIndex pointBase = 0;  // scene indices
    uint32_t pointCount = 0;
    PolygonIndex polygonBase = 0;
    uint32_t polygonCount = 0;
    std::unordered_map<std::string, uint32_t> listedMaps;  // chunk, type and name: the fileMaps record
    RunOrder perPolygonMaps;                               // the layer's VMAD maps as each run lists them
    std::vector<uint32_t> perPolygonRecords;               // where each of them has its fileMaps record
};

struct Reader {
    Scene &scene;
    std::span<const uint8_t> bytes;
    Lwo2Error &error;
    Lwo2Input *input;  // told how far the file is read, when it is one
    uint64_t nextProgress = 0;
    uint32_t object = 0;
    OpenLayer open;
    std::unordered_map<std::string, uint32_t> mapIndex;  // key: type and name
    RunOrder tagTypes;                                   // as each run lists them
    std::vector<LWID> tagTypeOf;                         // by number in tagTypes
    // a VMPA waiting for the map it applies to
    bool optionsPending = false;
    KeptChunk options;

    Object &target() { return scene.object(object); }

    // tells the input how far it is read, every few megabytes, inside large chunks too
    void progress(uint64_t position)
    {
        if (!input || position < nextProgress) return;
        input->consumed(position);
        nextProgress = position + (uint64_t(1) << 22);
    }

    // How a run of a map chunk's entries ended: every entry read, an entry that fails a check
    // (the error set), or, in a shared run, a value that the run cannot put in place itself.
    enum class Entries { Read, Failed, Elsewhere };

    static bool fail(Lwo2Error &failure, Lwo2Status status, uint64_t offset, std::string what)
    {
        failure.status = status;
        failure.offset = offset;
        failure.what = std::move(what);
        return false;
    }
    bool corrupt(uint64_t offset, std::string what) { return fail(error, Lwo2Status::Corrupt, offset, std::move(what)); }
    bool cutShort(const Cursor &cursor, LWID id)
    {
        entryCutShort(error, cursor, id);
        return false;
    }
    // the same into an error of a piece of a chunk
    static Entries corruptEntry(Lwo2Error &failure, uint64_t offset, std::string what)
    {
        fail(failure, Lwo2Status::Corrupt, offset, std::move(what));
        return Entries::Failed;
    }
    static Entries entryCutShort(Lwo2Error &failure, const Cursor &cursor, LWID id)
    {
        return corruptEntry(failure, cursor.position, lwidText(id) + " chunk ends inside an entry");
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

    // The layer's per-polygon maps take the order that every run agrees with.
    void finishLayer()
    {
        if (open.layer == kNone) return;
        std::vector<LayerMapRecord> &records = target().layers[open.layer].fileMaps;
        for (LayerMapRecord &record : records)
            settleLaterParts(record.laterParts);
        if (open.perPolygonRecords.size() < 2) return;
        std::vector<LayerMapRecord> listed;
        for (uint32_t at : open.perPolygonRecords)
            listed.push_back(std::move(records[at]));
        std::vector<uint32_t> order = open.perPolygonMaps.order();
        for (size_t i = 0; i < order.size(); ++i)
            records[open.perPolygonRecords[i]] = std::move(listed[order[i]]);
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
        layer.extraHeader.assign(bytes.begin() + long(body.position), bytes.begin() + long(body.end));
        return true;
    }

    bool readPoints(Cursor body, uint64_t offset)
    {
        uint64_t size = body.remaining();
        if (size % 12) return corrupt(offset, "PNTS size " + std::to_string(size) + " is not a multiple of 12");
        Layer &layer = currentLayer();
        uint32_t count = static_cast<uint32_t>(size / 12);
        open.hasPoints = true;
        open.pointBase = scene.pointCount();
        open.pointCount = count;
        scene.reserve(count, 0, 0);
        reserveLarge(layer.points, layer.points.size() + count);
        while (!body.atEnd()) {
            progress(body.position);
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

    // The number of entries a chunk's bytes hold at the least: what the chunk can justify.
    static size_t entriesAtLeast(const Cursor &body, uint64_t largestEntry)
    {
        return static_cast<size_t>(body.remaining() / largestEntry);
    }

    bool readMap(LWID id, Cursor body, uint64_t offset)
    {
        Layer &layer = currentLayer();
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
        std::string key = mapKey(type, name);
        auto [found, added] = mapIndex.emplace(key, static_cast<uint32_t>(target().vmaps.size()));
        if (added) scene.addVMap(object, type, name, static_cast<int>(dimension));
        VMap &map = target().vmaps[found->second];
        if (uint32_t(map.dimension) != dimension)
            return corrupt(offset, lwidText(id) + " \"" + name + "\" has dimension " + std::to_string(dimension) +
                                       ", elsewhere " + std::to_string(map.dimension));

        // the record that keeps its options and its presence on this layer; the options of a
        // VMAP listed already start a later part of it, those of a VMAD are kept as a chunk of
        // their own
        if (perPolygon) open.perPolygonMaps.add(found->second);
        auto [listed, first] =
            open.listedMaps.try_emplace(lwidText(id) + key, static_cast<uint32_t>(layer.fileMaps.size()));
        LayerMapRecord::LaterPart *laterPart = nullptr;
        if (first) {
            LayerMapRecord record{id, type, name, optionsPending, {}, {}};
            if (optionsPending) record.options = std::move(options.body);
            if (perPolygon) open.perPolygonRecords.push_back(listed->second);
            layer.fileMaps.push_back(std::move(record));
        } else if (optionsPending && !perPolygon) {
            laterPart = &layer.fileMaps[listed->second].laterParts.emplace_back();
            laterPart->firstPoint = kNone;
            laterPart->options = std::move(options.body);
        } else if (optionsPending) {
            target().keptChunks.push_back(std::move(options));
        }
        optionsPending = false;
        // the layer's points of earlier PNTS chunks come before those the indices count from
        const uint32_t layerPointBase = static_cast<uint32_t>(layer.points.size()) - open.pointCount;

        // the entries, by a loop made for the map's kind and, where it is a usual one, its dimension
        if (perPolygon) {
            if (dimension == 1) return readEntries<true, 1>(id, body, map, dimension, nullptr, 0);
            if (dimension == 3) return readEntries<true, 3>(id, body, map, dimension, nullptr, 0);
            return readEntries<true, 0>(id, body, map, dimension, nullptr, 0);
        }
        if (dimension == 1) return readEntries<false, 1>(id, body, map, dimension, laterPart, layerPointBase);
        if (dimension == 3) return readEntries<false, 3>(id, body, map, dimension, laterPart, layerPointBase);
        return readEntries<false, 0>(id, body, map, dimension, laterPart, layerPointBase);
    }

    // The entries of a VMAP or VMAD from the cursor's position up to the first that starts at
    // or after `stop`, indices relative to the most recent PNTS and POLS, decoded straight into
    // the map's values. An entry with the bytes of the largest one behind it is read without a
    // check per field; only the last few of a chunk take the checked reads. `Dimension` is the
    // map's dimension where the loop is made for it, 0 where the file's is used. A shared run is
    // one of several over one chunk at once: it only writes values into the dense arrays, and
    // counts in `stored` the values it wrote.
    template <bool PerPolygon, uint32_t Dimension, bool Shared>
    Entries decodeEntries(LWID id, Cursor &body, uint64_t stop, VMap &map, uint32_t dimension,
                          LayerMapRecord::LaterPart *laterPart, uint32_t layerPointBase, Lwo2Error &failure,
                          size_t &stored, size_t &added)
    {
        if constexpr (Dimension != 0) dimension = Dimension;
        const uint64_t largestEntry = (PerPolygon ? 8 : 4) + 4 * uint64_t(dimension);
        ElementValues<float> &values = PerPolygon ? map.corners() : map.points();
        const uint32_t elements = PerPolygon ? scene.cornerCount() : scene.pointCount();
        const uint32_t pointCount = open.pointCount, polygonCount = open.polygonCount;
        const PointIndex pointBase = open.pointBase;
        const PolygonIndex polygonBase = open.polygonBase;
        float numbers[kMaxDimension];
        ElementValues<float>::Claims<Shared> claims(values);
        size_t storedHere = 0;  // counted here, so that pieces do not share the line of their counts
        uint64_t givenBack = body.position;  // a piece gives back the pages it has read, as progress does
        while (body.position < stop) {
            const uint64_t entry = body.position;
            if constexpr (!Shared) progress(entry);
            if constexpr (Shared) {
                if (input && entry - givenBack >= kGiveBackStep) {
                    input->consumedPart(givenBack, entry);
                    givenBack = entry;
                }
            }
            uint32_t point, polygon = 0;
            if (body.remaining() >= largestEntry) {
                point = body.checkedVx();
                if constexpr (PerPolygon) polygon = body.checkedVx();
            } else {
                if (!body.vx(point)) return entryCutShort(failure, body, id);
                if (PerPolygon && !body.vx(polygon)) return entryCutShort(failure, body, id);
                if (body.remaining() < 4 * uint64_t(dimension)) return entryCutShort(failure, body, id);
            }
            if (point >= pointCount)
                return corruptEntry(failure, entry,
                               lwidText(id) + " point index " + std::to_string(point) + " out of range (" +
                                   std::to_string(pointCount) + " points)");
            if (PerPolygon && polygon >= polygonCount)
                return corruptEntry(failure, entry,
                               "VMAD polygon index " + std::to_string(polygon) + " out of range (" +
                                   std::to_string(polygonCount) + " polygons)");
            uint32_t element = pointBase + point;
            if constexpr (PerPolygon) {
                element = scene.cornerIndexInRange(polygonBase + polygon, pointBase + point);
                if (element == kNone) {
                    if constexpr (Shared) return Entries::Elsewhere;
                    body.checkedFloats(numbers, dimension);
                    map.setCornerValue(scene, pointBase + point, polygonBase + polygon, numbers);
                    continue;
                }
            } else if (laterPart) {
                laterPart->firstPoint = std::min(laterPart->firstPoint, layerPointBase + point);
            }
            if (float *place = claims.claim(element)) {
                if constexpr (Shared) {
                    // pieces that started at a wrong guess, or two entries of one corner, write the
                    // same places; atomic stores make that wasted work only, which the pass the
                    // caller then makes undoes
                    body.checkedFloats(numbers, dimension);
                    for (uint32_t i = 0; i < dimension; ++i)
                        std::atomic_ref<float>(place[i]).store(numbers[i], std::memory_order_relaxed);
                    ++storedHere;
                } else {
                    body.checkedFloats(place, dimension);
                }
            } else {
                if constexpr (Shared) return Entries::Elsewhere;
                body.checkedFloats(numbers, dimension);
                claims.settle();
                values.set(element, numbers, elements);
            }
        }
        claims.settle();
        stored = storedHere;
        added = claims.added();
        return Entries::Read;
    }

    template <bool PerPolygon, uint32_t Dimension>
    bool readEntries(LWID id, Cursor &body, VMap &map, uint32_t dimension, LayerMapRecord::LaterPart *laterPart,
                     uint32_t layerPointBase)
    {
        const uint64_t largestEntry = (PerPolygon ? 8 : 4) + 4 * uint64_t(Dimension ? Dimension : dimension);
        ElementValues<float> &values = PerPolygon ? map.corners() : map.points();
        const uint32_t elements = PerPolygon ? scene.cornerCount() : scene.pointCount();
        const bool wasEmpty = values.count() == 0;
        values.prepare(entriesAtLeast(body, largestEntry), elements);
        if constexpr (PerPolygon) {
            // a large chunk into values it fills alone is read in pieces at once; where that
            // cannot give what one pass would, the values are cleared and read in one pass
            if (wasEmpty && values.isDense() && body.remaining() >= kPiecesFrom) {
                Entries read = readInPieces<Dimension>(id, body, map, dimension);
                if (read != Entries::Elsewhere) return read == Entries::Read;
                values.clear();
                values.prepare(entriesAtLeast(body, largestEntry), elements);
            }
        }
        size_t stored = 0, added = 0;
        return decodeEntries<PerPolygon, Dimension, false>(id, body, body.end, map, dimension, laterPart,
                                                           layerPointBase, error, stored, added) == Entries::Read;
    }

    // How far a piece reads before it gives back the pages behind it.
    static constexpr uint64_t kGiveBackStep = uint64_t(4) << 20;
    // Below this many bytes a VMAD is read in one pass: starting threads would cost more.
    static constexpr uint64_t kPiecesFrom = uint64_t(8) << 20;
    // At most this many threads read a chunk: past it the memory, not the decoding, sets the pace.
    static constexpr unsigned kMostThreads = 8;
    // A piece starts where this many entries in a row decode to corners of their polygons.
    static constexpr int kEntriesToAgree = 8;

    // Where an entry of the VMAD seems to start, at or soon after `from`: a guess that the piece
    // before it checks by ending there. kNone64 when nothing near looks like one.
    static constexpr uint64_t kNone64 = UINT64_MAX;
    uint64_t entryNear(const Cursor &body, uint64_t from, uint32_t dimension) const
    {
        const uint64_t largestEntry = 8 + 4 * uint64_t(dimension);
        for (uint64_t start = from; start < from + largestEntry; ++start) {
            if (body.end - start < kEntriesToAgree * largestEntry) return kNone64;
            Cursor probe{body.bytes, start, body.end};
            int agreeing = 0;
            while (agreeing < kEntriesToAgree) {
                uint32_t point = probe.checkedVx(), polygon = probe.checkedVx();
                if (point >= open.pointCount || polygon >= open.polygonCount ||
                    scene.cornerIndexInRange(open.polygonBase + polygon, open.pointBase + point) == kNone)
                    break;
                probe.position += 4 * uint64_t(dimension);
                ++agreeing;
            }
            if (agreeing == kEntriesToAgree) return start;
        }
        return kNone64;
    }

    // A VMAD read by several threads, each decoding a piece of it. The pieces start at guessed
    // entries; a piece that ends exactly where the next one started confirms the guess. The
    // values are those of one pass when every guess holds, no piece meets a value that only
    // one pass can place, and no two entries give one corner (the pieces would race for it);
    // otherwise Elsewhere, and the caller reads the chunk again in one pass. The first piece's
    // error is the chunk's first.
    template <uint32_t Dimension> Entries readInPieces(LWID id, const Cursor &body, VMap &map, uint32_t dimension)
    {
        struct Piece {
            Cursor cursor;
            uint64_t stop = 0;
            Entries read = Entries::Read;
            Lwo2Error failure;
            size_t stored = 0, added = 0;
        };
        const unsigned threads = std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency()));
        const uint64_t share = body.remaining() / threads;
        std::vector<Piece> pieces;
        pieces.emplace_back().cursor = body;
        pieces.back().stop = body.end;
        for (unsigned piece = 1; piece < threads; ++piece) {
            uint64_t start = entryNear(body, body.position + piece * share, dimension);
            if (start == kNone64 || start <= pieces.back().cursor.position) continue;
            pieces.back().stop = start;
            pieces.emplace_back().cursor = Cursor{body.bytes, start, body.end};
            pieces.back().stop = body.end;
        }
        if (pieces.size() < 2) return Entries::Elsewhere;

        auto decode = [&](Piece &piece) {
            piece.read = decodeEntries<true, Dimension, true>(id, piece.cursor, piece.stop, map, dimension, nullptr, 0,
                                                             piece.failure, piece.stored, piece.added);
        };
        std::vector<std::thread> started;
        size_t runHere = pieces.size();  // pieces from here on run on this thread
        for (size_t piece = 1; piece < pieces.size(); ++piece) {
            try {
                started.emplace_back(decode, std::ref(pieces[piece]));
            } catch (const std::system_error &) {
                runHere = piece;
                break;
            }
        }
        decode(pieces[0]);
        for (size_t piece = runHere; piece < pieces.size(); ++piece)
            decode(pieces[piece]);
        for (std::thread &thread : started)
            thread.join();

        size_t stored = 0, added = 0;
        for (size_t piece = 0; piece < pieces.size(); ++piece) {
            const Piece &done = pieces[piece];
            if (done.read == Entries::Failed) {
                fail(error, done.failure.status, done.failure.offset, done.failure.what);
                return Entries::Failed;
            }
            if (done.read == Entries::Elsewhere) return Entries::Elsewhere;
            if (piece + 1 < pieces.size() && done.cursor.position != done.stop) return Entries::Elsewhere;
            stored += done.stored;
            added += done.added;
        }
        if (added != stored) return Entries::Elsewhere;
        map.corners().addClaimed(added);
        progress(body.end);
        return Entries::Read;
    }
    bool readPolygons(Cursor body, uint64_t offset)
    {
        Layer &layer = currentLayer();
        uint32_t type;
        if (!body.u4(type)) return corrupt(body.position, "POLS chunk too short for its type");
        if (!open.hasPoints) return corrupt(offset, "POLS before any PNTS");
        open.hasPolygons = true;
        open.polygonBase = scene.polygonCount();
        open.perPolygonMaps.startRun();
        tagTypes.startRun();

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
            progress(entry);
            uint32_t countAndFlags;
            if (!body.u2(countAndFlags)) return cutShort(body, kPols);
            uint32_t cornerCount = countAndFlags & kMaxCorners;
            if (body.remaining() < 2 * uint64_t(cornerCount))
                return corrupt(entry, "POLS polygon of " + std::to_string(cornerCount) +
                                          " corners runs past the end of the chunk");
            for (uint32_t i = 0; i < cornerCount; ++i) {
                uint32_t point;
                if (!body.vx(point)) return cutShort(body, kPols);
                if (point >= open.pointCount)
                    return corrupt(entry, "POLS point index " + std::to_string(point) + " out of range (" +
                                              std::to_string(open.pointCount) + " points)");
                cornerPoints[i] = open.pointBase + point;
            }
            scene.addPolygon(object, open.layer, type, std::span<const PointIndex>(cornerPoints, cornerCount),
                             static_cast<uint16_t>(countAndFlags >> 10));
        }
        open.polygonCount = scene.polygonCount() - open.polygonBase;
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
            progress(entry);
            uint32_t polygon, value;
            if (!body.vx(polygon) || !body.u2(value)) return cutShort(body, kPtag);
            if (polygon >= open.polygonCount)
                return corrupt(entry, "PTAG polygon index " + std::to_string(polygon) + " out of range (" +
                                          std::to_string(open.polygonCount) + " polygons)");
            if (!numeric && value >= texts)
                return corrupt(entry, "PTAG " + lwidText(type) + " tag index " + std::to_string(value) +
                                          " out of range (" + std::to_string(texts) + " TAGS texts)");
            column.values.set(open.polygonBase + polygon, &value, scene.polygonCount());
        }
        return true;
    }

    bool readChunk(LWID id, Cursor body, uint64_t offset)
    {
        // a VMPA applies to the map right after it; before anything else it is an ordinary chunk
        if (optionsPending && id != kVmap && id != kVmad) {
            target().keptChunks.push_back(std::move(options));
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
        target().keptChunks.push_back(kept(id, body));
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
            progress(position);
        }
        if (optionsPending) target().keptChunks.push_back(std::move(options));
        finishLayer();
        for (uint32_t type : tagTypes.order())
            target().tagOrder.push_back(tagTypeOf[type]);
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

std::string Lwo2Error::message() const
{
    if (status == Lwo2Status::IoError || status == Lwo2Status::Unwritable) return path + ": " + what;
    return path + ": offset " + std::to_string(offset) + ": " + what;
}

namespace {

bool readBytes(Scene &scene, std::span<const uint8_t> bytes, Lwo2Input *input, const std::string &name,
               uint32_t &object, Lwo2Error &error)
{
    error = {};
    error.path = name;
    const Scene::Extent before = scene.extent();
    Reader reader{scene, bytes, error, input, 0, 0, {}, {}, {}, {}, false, {}};
    reader.object = scene.addObject(name);
    if (!reader.readForm()) {
        scene.rollBack(before);
        return false;
    }
    resolveParents(scene.object(reader.object).layers);
    object = reader.object;
    return true;
}

}  // namespace

bool readLwo2(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object, Lwo2Error &error)
{
    return readBytes(scene, bytes, nullptr, name, object, error);
}

bool readLwo2File(Scene &scene, const std::string &path, uint32_t &object, Lwo2Error &error)
{
    error = {};
    error.path = path;
    Lwo2Input input;
    if (!input.open(path, error)) return false;
    return readBytes(scene, input.bytes(), &input, path, object, error);
}

bool readLwo2OpenFile(Scene &scene, int file, const std::string &name, uint32_t &object, Lwo2Error &error)
{
    error = {};
    error.path = name;
    Lwo2Input input;
    if (!input.read(file, error)) return false;
    return readBytes(scene, input.bytes(), &input, name, object, error);
}

}  // namespace modeller
