#include "modeller/lwo2/lwo2_read_map.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace modeller::lwo2 {

namespace {

// How a run of a map chunk's entries ended: every entry read, an entry that fails a check
// (the error set), or, in a shared run, a value that the run cannot put in place itself.
enum class Entries { Read, Failed, Elsewhere };

// the error of a piece of a chunk
Entries corruptEntry(ObjectFileError &failure, uint64_t offset, std::string what)
{
    fail(failure, ObjectFileStatus::Corrupt, offset, std::move(what));
    return Entries::Failed;
}

Entries entryCutShort(ObjectFileError &failure, const Cursor &cursor, LWID id)
{
    cutShort(failure, cursor, id);
    return Entries::Failed;
}

struct MapReader {
    Scene &scene;
    const EntryBases &open;
    ReadProgress &progress;
    OffCornerTarget offCorner;
    ObjectFileError &error;

    // The entries of a VMAP or VMAD from the cursor's position up to the first that starts at
    // or after `stop`, indices relative to the most recent PNTS and POLS, decoded straight into
    // the map's values. An entry with the bytes of the largest one behind it is read without a
    // check per field; only the last few of a chunk take the checked reads. `Dimension` is the
    // map's dimension where the loop is made for it, 0 where the file's is used. A shared run is
    // one of several over one chunk at once: it only writes values into the dense arrays, and
    // counts in `stored` the values it wrote.
    template <bool PerPolygon, uint32_t Dimension, bool Shared>
    Entries decodeEntries(LWID id, Cursor &body, uint64_t stop, VMap &map, uint32_t dimension,
                          LayerMapRecord::LaterPart *laterPart, uint32_t layerPointBase, ObjectFileError &failure,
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
        VMap::OffCornerBatch *offCornerBatch = nullptr;  // found at the chunk's first such value
        size_t storedHere = 0;               // counted here, so that pieces do not share the line of their counts
        uint64_t givenBack = body.position;  // a piece gives back the pages it has read, as progress does
        while (body.position < stop) {
            const uint64_t entry = body.position;
            if constexpr (!Shared) progress.at(entry);
            if constexpr (Shared) {
                if (progress.input && entry - givenBack >= kGiveBackStep) {
                    progress.input->consumedPart(givenBack, entry);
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
            uint32_t element = indexValue(pointBase + point);
            if constexpr (PerPolygon) {
                const CornerIndex corner = scene.cornerIndexInRange(polygonBase + polygon, pointBase + point);
                if (corner == kNoCorner) {
                    if constexpr (Shared) return Entries::Elsewhere;
                    body.checkedFloats(numbers, dimension);
                    if (!offCornerBatch) offCornerBatch = &offCorner.batch();
                    offCornerBatch->add(pointBase + point, polygonBase + polygon, numbers, dimension);
                    continue;
                }
                element = indexValue(corner);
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
                    scene.cornerIndexInRange(open.polygonBase + polygon, open.pointBase + point) == kNoCorner)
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
            ObjectFileError failure;
            size_t stored = 0, added = 0;
            std::exception_ptr thrown;  // an allocation that failed on the piece's thread, for this one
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
            try {
                piece.read = decodeEntries<true, Dimension, true>(id, piece.cursor, piece.stop, map, dimension, nullptr,
                                                                  0, piece.failure, piece.stored, piece.added);
            } catch (const std::bad_alloc &) {
                piece.thrown = std::current_exception();
            }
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
        for (const Piece &done : pieces)
            if (done.thrown) std::rethrow_exception(done.thrown);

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
        progress.at(body.end);
        return Entries::Read;
    }
};

}  // namespace

bool readMapEntries(Scene &scene, const EntryBases &bases, ReadProgress &progress, LWID id, Cursor &body, VMap &map,
                    uint32_t dimension, LayerMapRecord::LaterPart *laterPart, uint32_t layerPointBase,
                    OffCornerTarget offCorner, ObjectFileError &error)
{
    MapReader reader{scene, bases, progress, offCorner, error};
    // by a loop made for the map's kind and, where it is a usual one, its dimension
    if (id == kVmad) {
        if (dimension == 1) return reader.readEntries<true, 1>(id, body, map, dimension, nullptr, 0);
        if (dimension == 3) return reader.readEntries<true, 3>(id, body, map, dimension, nullptr, 0);
        return reader.readEntries<true, 0>(id, body, map, dimension, nullptr, 0);
    }
    if (dimension == 1) return reader.readEntries<false, 1>(id, body, map, dimension, laterPart, layerPointBase);
    if (dimension == 3) return reader.readEntries<false, 3>(id, body, map, dimension, laterPart, layerPointBase);
    return reader.readEntries<false, 0>(id, body, map, dimension, laterPart, layerPointBase);
}

}  // namespace modeller::lwo2
