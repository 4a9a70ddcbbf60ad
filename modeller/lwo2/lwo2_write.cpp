// Writing an object of the scene as an LWO2 file. Per layer: LAYR, PNTS, a BBOX computed from the
// points, the per-point maps, then for each span of one polygon type its POLS, PTAGs and per-polygon
// maps; the chunks kept from the file follow in their place.
//
// The file is written twice over by the same code: first into a counter that checks everything
// and takes the size of every chunk, then into the sink, which can be a pipe, since every size is
// known before its chunk starts. The values of each map and tag type are reached through the
// stores themselves: dense ones by walking the layer's elements, sparse ones from one sorted list
// of the entries of all of them, so the cost follows what the object holds and never multiplies
// spans or layers by maps or tag types.
#include <algorithm>
#include <bit>
#include <unordered_map>

#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "modeller/lwo2/lwo2_write_index.h"
#include "modeller/lwo2/lwo2_write_output.h"

namespace modeller {

namespace {

using namespace lwo2;

// Calls write(dimension) with the common dimensions as constants, so that their values are
// copied by straight-line code.
template <typename Write> void byDimension(uint32_t dimension, Write write)
{
    switch (dimension) {
    case 1: return write(std::integral_constant<uint32_t, 1>{});
    case 2: return write(std::integral_constant<uint32_t, 2>{});
    case 3: return write(std::integral_constant<uint32_t, 3>{});
    case 4: return write(std::integral_constant<uint32_t, 4>{});
    default: return write(dimension);
    }
}

// The file, the same for both passes.
template <typename Out> struct Pass {
    Pass(WriteIndex &index, Out &to) : w(index), out(to) {}
    WriteIndex &w;
    Out &out;
    size_t nextPoint = 0, nextCorner = 0, nextTag = 0;
    // what the counting pass found in the span's POLS, so that a per-polygon map on all of its
    // corners is sized from counts: the corners, and those whose point or polygon index takes
    // the long form
    struct SpanCorners {
        uint64_t corners = 0, longPoints = 0, longPolygons = 0;
    } spanCorners;

    const Scene &scene() const { return w.scene; }
    const Object &object() const { return w.object; }

    template <typename Body> bool chunk(LWID id, Body body)
    {
        out.begin(id);
        uint64_t start = out.position();
        if (!body()) return false;
        if (!out.end(start))
            return w.refuse(id == kForm ? "the object is larger than an LWO2 file can be"
                                        : lwidText(id) + " chunk is larger than LWO2 can hold");
        return true;
    }

    [[gnu::always_inline]] bool vx(uint32_t value, const char *what)
    {
        if (value > kMaxIndex) return refuseIndex(value, what);
        out.vx(value);
        return true;
    }
    [[gnu::noinline]] bool refuseIndex(uint32_t value, const char *what)
    {
        return w.refuse(std::string(what) + " index " + std::to_string(value) + " is above 0xFFFFFF");
    }

    void keptChunks(size_t &next, uint32_t layersBefore)
    {
        const std::vector<KeptChunk> &kept = w.layout.keptChunks;
        for (; next < kept.size() && kept[next].layersBefore <= layersBefore; ++next)
            chunk(kept[next].id, [&] {
                out.raw(kept[next].body.data(), kept[next].body.size());
                return true;
            });
    }

    bool texts()
    {
        const auto &texts = object().texts;
        if (texts.empty()) return true;
        if (texts.size() > 0xFFFF)
            return w.refuse(std::to_string(texts.size()) + " tag texts; LWO2 holds at most 65535");
        return chunk(kTags, [&] {
            for (const std::string &text : texts)
                out.s0(text);
            return true;
        });
    }

    bool layerHeader(const Layer &layer, const std::vector<uint8_t> &extraHeader)
    {
        if (layer.number < 0 || layer.number > 0xFFFF)
            return w.refuse("layer number " + std::to_string(layer.number) + " does not fit LWO2");
        if (layer.parent > 0xFFFF)
            return w.refuse("parent layer number " + std::to_string(layer.parent) + " does not fit LWO2");
        return chunk(kLayr, [&] {
            out.u2(static_cast<uint32_t>(layer.number));
            out.u2(layer.flags);
            out.f4(layer.pivot.x), out.f4(layer.pivot.y), out.f4(layer.pivot.z);
            out.s0(layer.name);
            // a root layer has no parent field, unless kept bytes follow it
            if (layer.parent >= 0 || !extraHeader.empty())
                out.u2(layer.parent >= 0 ? static_cast<uint32_t>(layer.parent) : 0xFFFF);
            out.raw(extraHeader.data(), extraHeader.size());
            return true;
        });
    }

    void points(const Layer &layer)
    {
        Vec3f low{}, high{};
        chunk(kPnts, [&] {
            if constexpr (Out::kCounts) {
                out.add(12 * uint64_t(layer.points.size()));
            } else {
                if (!layer.points.empty()) low = high = scene().point(layer.points[0]).position;
                constexpr size_t kStretch = 4096;
                for (size_t first = 0; first < layer.points.size(); first += kStretch) {
                    const size_t last = std::min(first + kStretch, layer.points.size());
                    uint8_t *at = out.reserve(12 * kStretch);
                    for (size_t i = first; i < last; ++i) {
                        const Vec3f &p = scene().point(layer.points[i]).position;
                        const float xyz[3] = {p.x, p.y, p.z};
                        at = Emit::putFloats(at, xyz, 3);
                        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
                    }
                    out.commit(at);
                }
            }
            return true;
        });
        // the box is derived from the points, so it is computed, never carried over
        if (layer.points.empty()) return;
        chunk(kBbox, [&] {
            const float box[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
            out.floats(box, 6);
            return true;
        });
    }

    // what a reader would refuse is not written
    bool checkDimension(const VMap &map)
    {
        uint32_t standard = standardDimension(map.type);
        if (map.dimension < 0 || uint32_t(map.dimension) > kMaxDimension ||
            (standard != 0 && uint32_t(map.dimension) != standard))
            return w.refuse("map \"" + map.name + "\" of type " + lwidText(map.type) + " has dimension " +
                            std::to_string(map.dimension) +
                            (standard ? ", not " + std::to_string(standard)
                                      : "; readers take at most " + std::to_string(kMaxDimension)));
        return true;
    }

    static const std::vector<uint8_t> *optionsOf(const LayerMapRecord *record)
    {
        return record ? record->firstOptions() : nullptr;
    }

    // One VMAP or VMAD chunk with its options, if any; `entries` writes the entries.
    template <typename Entries>
    bool mapChunk(LWID id, const VMap &map, const std::vector<uint8_t> *options, Entries entries)
    {
        if (!checkDimension(map)) return false;
        if (options && !chunk(kVmpa, [&] {
                out.raw(options->data(), options->size());
                return true;
            }))
            return false;
        return chunk(id, [&] {
            out.u4(map.type);
            out.u2(static_cast<uint32_t>(map.dimension));
            out.s0(map.name);
            return entries();
        });
    }

    // The maps of one group (a layer's per-point maps, a span's per-polygon maps): those the layer
    // listed in its order, then the others by index. Marks are stamped per group and per layer,
    // so that no group costs the number of maps.
    struct Candidate {
        uint64_t order;
        uint32_t map;
        const LayerMapRecord *record;
    };
    struct Listing {
        std::vector<uint32_t> layerStamp, at;
        std::vector<const LayerMapRecord *> record;
        bool listed(uint32_t map, uint32_t layer) const { return layerStamp[map] == layer + 1; }
    };
    Listing pointListing, cornerListing;
    std::vector<uint32_t> candidateStamp, writtenOnLayer;
    uint32_t stamp = 0;
    std::vector<Candidate> candidates;

    void startGroup()
    {
        candidates.clear();
        ++stamp;
    }
    void addCandidate(const Listing &listing, uint32_t map, uint32_t layer)
    {
        if (candidateStamp[map] == stamp) return;
        candidateStamp[map] = stamp;
        bool listed = listing.listed(map, layer);
        candidates.push_back(
            {listed ? listing.at[map] : (uint64_t(1) << 32) + map, map, listed ? listing.record[map] : nullptr});
    }
    void sortCandidates()
    {
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.order < b.order; });
    }

    bool layer(uint32_t layerIndex, size_t &nextSpan)
    {
        const Layer &layer = object().layers[layerIndex];
        const Lwo2LayerLayout &fileLayer = w.layout.layer(layerIndex);
        if (!layerHeader(layer, fileLayer.extraHeader)) return false;
        points(layer);

        // where the layer lists each map, by chunk kind
        const size_t maps = object().vmaps.size();
        for (Listing *listing : {&pointListing, &cornerListing})
            if (listing->layerStamp.size() != maps) {
                listing->layerStamp.assign(maps, 0);
                listing->at.assign(maps, 0);
                listing->record.assign(maps, nullptr);
            }
        candidateStamp.resize(maps, 0);
        writtenOnLayer.resize(maps, 0);
        std::vector<uint32_t> listedPoint, listedCorner;
        for (uint32_t r = 0; r < fileLayer.fileMaps.size(); ++r) {
            const LayerMapRecord &record = fileLayer.fileMaps[r];
            if (record.chunk != kVmap && record.chunk != kVmad) continue;
            auto found = w.mapIndex.find(mapKey(record.type, record.name));
            if (found == w.mapIndex.end()) continue;
            uint32_t m = found->second;
            Listing &listing = record.chunk == kVmap ? pointListing : cornerListing;
            if (listing.listed(m, layerIndex)) continue;
            listing.layerStamp[m] = layerIndex + 1;
            listing.at[m] = r;
            listing.record[m] = &record;
            (record.chunk == kVmap ? listedPoint : listedCorner).push_back(m);
        }

        // per-point maps: the listed ones, those with values here, and on the first layer the
        // maps that have no values and are listed nowhere, which still exist
        startGroup();
        for (uint32_t m : listedPoint)
            addCandidate(pointListing, m, layerIndex);
        Stretch<PointEntry> group = take(
            w.pointEntries, nextPoint, [](const PointEntry &e) { return e.layer; }, layerIndex);
        for (const PointEntry *entry = group.begin; entry != group.end; ++entry)
            addCandidate(pointListing, entry->store, layerIndex);
        for (uint32_t m : w.densePointMaps)
            if (anyPointValue(object().vmaps[m], layer)) addCandidate(pointListing, m, layerIndex);
        if (layerIndex == 0)
            for (uint32_t m = 0; m < maps; ++m)
                if (!w.hasValues[m] && !w.listedSomewhere[m]) addCandidate(pointListing, m, layerIndex);
        sortCandidates();
        for (const Candidate &candidate : candidates) {
            const VMap &map = object().vmaps[candidate.map];
            if (!pointMapChunks(map, layer, candidate.record, ofStore(group, candidate.map))) return false;
        }

        // one POLS per span of one type, with the tags and per-polygon values of that span
        for (; nextSpan < w.places.spans.size() && w.places.spans[nextSpan].layer == layerIndex; ++nextSpan) {
            const Places::Span &span = w.places.spans[nextSpan];
            const uint32_t spanNumber = static_cast<uint32_t>(nextSpan);
            if (!polygons(layer, layerIndex, span) || !tags(layer, spanNumber, span)) return false;
            startGroup();
            Stretch<CornerEntry> values = take(
                w.cornerEntries, nextCorner, [](const CornerEntry &e) { return e.span; }, spanNumber);
            for (const CornerEntry *entry = values.begin; entry != values.end; ++entry)
                addCandidate(cornerListing, entry->store, layerIndex);
            for (uint32_t m : w.denseCornerMaps)
                if (anyCornerValue(object().vmaps[m], layer, span)) addCandidate(cornerListing, m, layerIndex);
            // a listed map with no values in the layer is written once, after the last span
            if (span.end == layer.polygons.size())
                for (uint32_t m : listedCorner)
                    if (writtenOnLayer[m] != layerIndex + 1) addCandidate(cornerListing, m, layerIndex);
            sortCandidates();
            for (const Candidate &candidate : candidates) {
                const VMap &map = object().vmaps[candidate.map];
                Stretch<CornerEntry> sparse = ofStore(values, candidate.map);
                // the options go in front of the map's first VMAD on the layer only: a reader
                // keeps a VMPA in front of a later one as a chunk of its own, so options
                // repeated for every span would come back as one more chunk on each rewrite
                const bool firstOnLayer = writtenOnLayer[candidate.map] != layerIndex + 1;
                writtenOnLayer[candidate.map] = layerIndex + 1;
                if (!mapChunk(kVmad, map, firstOnLayer ? optionsOf(candidate.record) : nullptr,
                              [&] { return cornerValues(map, layer, span, sparse); }))
                    return false;
            }
        }
        return true;
    }

    // A dense store's values are walked no further than its arrays reach, which its values
    // justify: a layer's points and a span's polygons come by ascending index.
    static uint32_t pointsReached(const ElementValues<float> &values, const Layer &layer)
    {
        return static_cast<uint32_t>(
            std::lower_bound(layer.points.begin(), layer.points.end(), PointIndex{values.size()}) -
            layer.points.begin());
    }
    uint32_t polygonsReached(const ElementValues<float> &values, const Layer &layer, const Places::Span &span) const
    {
        auto first = layer.polygons.begin() + span.begin, last = layer.polygons.begin() + span.end;
        return static_cast<uint32_t>(std::partition_point(first, last,
                                                          [&](PolygonIndex polygon) {
                                                              return indexValue(scene().polygon(polygon).firstCorner) <
                                                                     values.size();
                                                          }) -
                                     layer.polygons.begin());
    }

    static bool anyPointValue(const VMap &map, const Layer &layer)
    {
        if (consecutive(layer.points))
            return !layer.points.empty() &&
                   presentIn(map.points(), indexValue(layer.points.front()), indexValue(layer.points.back()) + 1) > 0;
        for (uint32_t i = 0, end = pointsReached(map.points(), layer); i < end; ++i)
            if (map.points().find(indexValue(layer.points[i]))) return true;
        return false;
    }

    bool anyCornerValue(const VMap &map, const Layer &layer, const Places::Span &span) const
    {
        if (span.consecutive) return presentIn(map.corners(), span.firstCorner, span.cornerEnd) > 0;
        for (uint32_t i = span.begin, end = polygonsReached(map.corners(), layer, span); i < end; ++i) {
            const PolygonData &data = scene().polygon(layer.polygons[i]);
            for (uint32_t c = 0; c < data.cornerCount; ++c)
                if (map.corners().find(indexValue(data.firstCorner + c))) return true;
        }
        return false;
    }

    // A map's VMAP on the layer, split again into the parts the file had, each behind its own
    // options: the scene merges the values of a map, so where a later VMPA stood is kept as
    // the first point of the part it led. Writing it after the whole map instead would put it
    // in front of whatever chunk follows, which a reader takes for that chunk's options.
    bool pointMapChunks(const VMap &map, const Layer &layer, const LayerMapRecord *record, Stretch<PointEntry> sparse)
    {
        if (!mapChunk(kVmap, map, optionsOf(record), [&] {
                return pointValues(map, layer, sparse, 0,
                                   record && !record->laterParts().empty() ? record->laterParts().front().firstPoint
                                                                           : kNone);
            }))
            return false;
        if (!record) return true;
        const std::span<const LayerMapRecord::LaterPart> parts = record->laterParts();
        for (size_t k = 0; k < parts.size(); ++k) {
            const uint32_t to = k + 1 < parts.size() ? parts[k + 1].firstPoint : kNone;
            if (!mapChunk(kVmap, map, &parts[k].options,
                          [&] { return pointValues(map, layer, sparse, parts[k].firstPoint, to); }))
                return false;
        }
        return true;
    }

    // the values of the layer's points from..to-1
    bool pointValues(const VMap &map, const Layer &layer, Stretch<PointEntry> sparse, uint32_t from, uint32_t to)
    {
        const uint32_t dimension = static_cast<uint32_t>(map.dimension);
        if (map.points().isDense() && consecutive(layer.points) && !layer.points.empty()) {
            const uint32_t base = indexValue(layer.points.front());
            const uint32_t end = std::min(to, static_cast<uint32_t>(layer.points.size()));
            if (end <= from) return true;
            if constexpr (Out::kCounts) {
                // a value past the reach of an index is told by the walk below
                if (end <= kMaxIndex + 1 || !presentIn(map.points(), base + kMaxIndex + 1, base + end)) {
                    const uint64_t count = presentIn(map.points(), base + from, base + end);
                    const uint64_t longForm =
                        presentIn(map.points(), base + std::max(from, kLongIndexFrom), base + end);
                    out.add(count * (2 + 4 * uint64_t(dimension)) + 2 * longForm);
                    return true;
                }
            } else {
                byDimension(dimension, [&](auto width) {
                    forBlocksIn(map.points(), base + from, base + end, [&](uint32_t block, uint64_t bits) {
                        const float *values = map.points().valuesOf(block >> 6);
                        uint8_t *at = out.reserve(64 * (4 + 4 * size_t(width)));
                        for (; bits; bits &= bits - 1) {
                            const uint32_t offset = static_cast<uint32_t>(std::countr_zero(bits));
                            at = Emit::putVx(at, block + offset - base);
                            at = Emit::putFloats(at, values + size_t(offset) * width, width);
                        }
                        out.commit(at);
                    });
                });
                return true;
            }
        }
        if (map.points().isDense()) {
            for (uint32_t i = from, end = std::min(pointsReached(map.points(), layer), to); i < end; ++i)
                if (const float *value = map.points().find(indexValue(layer.points[i]))) {
                    if (!vx(i, "point")) return false;
                    out.floats(value, dimension);
                }
            return true;
        }
        auto below = [](const PointEntry &e, uint32_t point) { return e.point < point; };
        sparse.begin = std::lower_bound(sparse.begin, sparse.end, from, below);
        sparse.end = std::lower_bound(sparse.begin, sparse.end, to, below);
        for (const PointEntry *entry = sparse.begin; entry != sparse.end; ++entry) {
            if (!vx(entry->point, "point")) return false;
            out.floats(entry->value, dimension);
        }
        return true;
    }

    bool cornerEntry(uint32_t point, uint32_t polygon, const float *value, uint32_t dimension)
    {
        if (!vx(point, "point") || !vx(polygon, "polygon")) return false;
        out.floats(value, dimension);
        return true;
    }

    // The points of a layer at the scene's corners, found with what it takes held in locals, so
    // that the writes into the buffer between two corners make nothing be loaded again. A
    // layer's points that are consecutive are numbered by subtraction, and known as the
    // layer's without reading them.
    struct CornerPoints {
        CornerPoints(const WriteIndex &writer, uint32_t layerIndex)
            : scene(writer.scene), handles(writer.scene.cornerHandles().data()),
              localPoint(writer.places.localPoint.data()), order(writer.scene.handleOrder()),
              pointCount(writer.scene.pointCount()), object(writer.objectIndex), layer(layerIndex)
        {
            const std::vector<PointIndex> &points = writer.object.layers[layerIndex].points;
            consecutivePoints = consecutive(points);
            first = points.empty() ? 0 : indexValue(points.front());
            count = static_cast<uint32_t>(points.size());
        }
        [[gnu::always_inline]] PointIndex pointAt(CornerIndex corner) const
        {
            return PointIndex{handles::decode(order, handles::kPointDomain,
                                              reinterpret_cast<uintptr_t>(handles[indexValue(corner)]), pointCount)};
        }
        // the point's index in the layer, kNone for a point of another layer or none
        [[gnu::always_inline]] uint32_t localOf(PointIndex point) const
        {
            if (consecutivePoints) return indexValue(point) - first < count ? indexValue(point) - first : kNone;
            if (point == kNoPoint || scene.point(point).object != object || scene.point(point).layer != layer)
                return kNone;
            return localPoint[indexValue(point)];
        }
        // of a corner the counting pass found on a point of the layer
        [[gnu::always_inline]] uint32_t of(CornerIndex corner) const
        {
            const PointIndex point = pointAt(corner);
            return consecutivePoints ? indexValue(point) - first : localPoint[indexValue(point)];
        }
        const Scene &scene;
        const LWPntID *handles;
        const uint32_t *localPoint;
        HandleOrder order;
        uint32_t pointCount, object, layer;
        bool consecutivePoints;
        uint32_t first, count;
    };

    // A dense map with no values off the corners, on a span of consecutive polygons: its values
    // are walked by the blocks of the span's corners, the polygon of each followed alongside.
    void consecutiveCornerValues(const VMap &map, const Layer &layer, const Places::Span &span)
    {
        const CornerPoints cornerPoints(w, span.layer);
        const PolygonData *polygons = &scene().polygon(layer.polygons[span.begin]);
        uint32_t polygon = 0, polygonEnd = span.firstCorner + polygons[0].cornerCount;
        byDimension(static_cast<uint32_t>(map.dimension), [&](auto width) {
            forBlocksIn(map.corners(), span.firstCorner, span.cornerEnd, [&](uint32_t block, uint64_t bits) {
                const float *values = map.corners().valuesOf(block >> 6);
                uint8_t *at = out.reserve(64 * (8 + 4 * size_t(width)));
                for (; bits; bits &= bits - 1) {
                    const uint32_t offset = static_cast<uint32_t>(std::countr_zero(bits)), corner = block + offset;
                    while (corner >= polygonEnd)
                        polygonEnd += polygons[++polygon].cornerCount;
                    at = Emit::putVx(at, cornerPoints.of(CornerIndex{corner}));
                    at = Emit::putVx(at, polygon);
                    at = Emit::putFloats(at, values + size_t(offset) * width, width);
                }
                out.commit(at);
            });
        });
    }

    // ordered as the modeller writes them: by polygon, then by corner; values off the corners last
    bool cornerValues(const VMap &map, const Layer &layer, const Places::Span &span, Stretch<CornerEntry> sparse)
    {
        const uint32_t dimension = static_cast<uint32_t>(map.dimension);
        const CornerEntry *entry = sparse.begin;
        if constexpr (Out::kCounts) {
            // a value on every corner of the span: the indices are those the span's POLS counted
            if (map.corners().isDense() && span.consecutive && span.end - span.begin <= kMaxIndex + 1 &&
                presentIn(map.corners(), span.firstCorner, span.cornerEnd) == spanCorners.corners) {
                out.add(spanCorners.corners * (4 + 4 * uint64_t(dimension)) +
                        2 * (spanCorners.longPoints + spanCorners.longPolygons));
                for (; entry != sparse.end; ++entry)
                    if (!cornerEntry(entry->point, entry->polygon - span.begin, entry->value, dimension)) return false;
                return true;
            }
        }
        if constexpr (!Out::kCounts) {
            if (map.corners().isDense() && span.consecutive && sparse.empty()) {
                consecutiveCornerValues(map, layer, span);
                return true;
            }
        }
        if (map.corners().isDense()) {
            // the span's POLS found every corner on a point of the layer
            const CornerPoints cornerPoints(w, span.layer);
            for (uint32_t i = span.begin, end = polygonsReached(map.corners(), layer, span); i < end; ++i) {
                const PolygonData &data = scene().polygon(layer.polygons[i]);
                if constexpr (Out::kCounts) {
                    for (uint32_t c = 0; c < data.cornerCount; ++c)
                        if (const float *value = map.corners().find(indexValue(data.firstCorner + c)))
                            if (!cornerEntry(cornerPoints.of(data.firstCorner + c), i - span.begin, value, dimension))
                                return false;
                } else {
                    // the counting pass found the polygon's corners and indices within bounds
                    static_assert(kMaxCorners * (8 + 4 * kMaxDimension) <= Emit::kBufferSize);
                    uint8_t *at = out.reserve(size_t(data.cornerCount) * (8 + 4 * size_t(dimension)));
                    for (uint32_t c = 0; c < data.cornerCount; ++c)
                        if (const float *value = map.corners().find(indexValue(data.firstCorner + c))) {
                            at = Emit::putVx(at, cornerPoints.of(data.firstCorner + c));
                            at = Emit::putVx(at, i - span.begin);
                            at = Emit::putFloats(at, value, dimension);
                        }
                    out.commit(at);
                }
                for (; entry != sparse.end && entry->polygon == i; ++entry)
                    if (!cornerEntry(entry->point, i - span.begin, entry->value, dimension)) return false;
            }
        }
        // the rest: every value of a sparse map, or a dense one's values off the corners of
        // polygons past its arrays' reach
        for (; entry != sparse.end; ++entry)
            if (!cornerEntry(entry->point, entry->polygon - span.begin, entry->value, dimension)) return false;
        return true;
    }

    bool polygons(const Layer &layer, uint32_t layerIndex, const Places::Span &span)
    {
        return chunk(kPols, [&] {
            out.u4(scene().polygon(layer.polygons[span.begin]).type);
            if constexpr (Out::kCounts) {
                return checkPolygons(layer, layerIndex, span);
            } else {
                // the counting pass checked every polygon and index
                const CornerPoints cornerPoints(w, layerIndex);
                const PolygonIndex *polygons = layer.polygons.data();
                for (uint32_t i = span.begin; i < span.end; ++i) {
                    const PolygonData &data = scene().polygon(polygons[i]);
                    uint8_t *at = out.reserve(4 + 4 * size_t(data.cornerCount));
                    at = Emit::putU2(at, data.cornerCount | uint32_t(data.flags) << 10);
                    for (uint32_t c = 0; c < data.cornerCount; ++c)
                        at = Emit::putVx(at, cornerPoints.of(data.firstCorner + c));
                    out.commit(at);
                }
                return true;
            }
        });
    }

    // What LWO2 cannot hold in a span's polygons is refused; counts the span's corners.
    bool checkPolygons(const Layer &layer, uint32_t layerIndex, const Places::Span &span)
    {
        // counted in locals, which the compiler keeps in registers
        SpanCorners counted;
        const CornerPoints cornerPoints(w, layerIndex);
        for (uint32_t i = span.begin; i < span.end; ++i) {
            PolygonIndex polygon = layer.polygons[i];
            const PolygonData &data = scene().polygon(polygon);
            if (data.cornerCount > kMaxCorners)
                return w.refuse("polygon " + std::to_string(i) + " has " + std::to_string(data.cornerCount) +
                                " corners; LWO2 holds at most 1023");
            if (data.flags > kMaxPolygonFlags)
                return w.refuse("polygon " + std::to_string(i) + " has flags " + std::to_string(data.flags) +
                                "; LWO2 holds six flag bits");
            for (uint32_t c = 0; c < data.cornerCount; ++c) {
                const uint32_t point = cornerPoints.localOf(cornerPoints.pointAt(data.firstCorner + c));
                if (point == kNone) return w.refuse("polygon " + std::to_string(i) + " has a corner outside its layer");
                if (point > kMaxIndex) return refuseIndex(point, "point");
                counted.longPoints += point >= kLongIndexFrom;
            }
            counted.corners += data.cornerCount;
            if (i - span.begin >= kLongIndexFrom) counted.longPolygons += data.cornerCount;
        }
        // a U2 of count and flags per polygon, then an index per corner
        out.add(2 * uint64_t(span.end - span.begin) + 2 * counted.corners + 2 * counted.longPoints);
        spanCorners = counted;
        return true;
    }

    bool tagValue(const TagColumn &column, uint32_t polygon, uint32_t value, uint32_t spanBegin)
    {
        if (!column.numeric && value >= object().texts.size())
            return w.refuse("polygon " + std::to_string(polygon) + " has a " + lwidText(column.type) +
                            " tag with no text");
        if (value > 0xFFFF)
            return w.refuse("polygon " + std::to_string(polygon) + " has " + lwidText(column.type) + " tag " +
                            std::to_string(value) + "; LWO2 holds at most 65535");
        if (!vx(polygon - spanBegin, "polygon")) return false;
        out.u2(value);
        return true;
    }

    static uint32_t tagsReached(const ElementValues<uint32_t> &values, const Layer &layer, const Places::Span &span)
    {
        return static_cast<uint32_t>(std::lower_bound(layer.polygons.begin() + span.begin,
                                                      layer.polygons.begin() + span.end, PolygonIndex{values.size()}) -
                                     layer.polygons.begin());
    }

    // A dense tag type's values on a span of consecutive polygons, by the blocks that hold them.
    bool consecutiveTags(const TagColumn &column, const Layer &layer, const Places::Span &span)
    {
        const uint32_t first = indexValue(layer.polygons[span.begin]);
        const uint32_t limit = column.numeric ? 0x10000 : uint32_t(std::min<size_t>(object().texts.size(), 0x10000));
        bool fits = true;
        uint64_t bytes = 0;  // counted in a local, which the compiler keeps in a register
        forBlocksIn(column.values, first, first + (span.end - span.begin), [&](uint32_t block, uint64_t bits) {
            const uint32_t *values = column.values.valuesOf(block >> 6);
            if constexpr (Out::kCounts) {
                for (; fits && bits; bits &= bits - 1) {
                    const uint32_t offset = static_cast<uint32_t>(std::countr_zero(bits)),
                                   polygon = block + offset - first;
                    // the first value LWO2 cannot hold is told by the check of one value
                    if (values[offset] >= limit || polygon > kMaxIndex)
                        fits = tagValue(column, span.begin + polygon, values[offset], span.begin);
                    else
                        bytes += 2 + vxSize(polygon);
                }
            } else {
                uint8_t *at = out.reserve(64 * 8);
                for (; bits; bits &= bits - 1) {
                    const uint32_t offset = static_cast<uint32_t>(std::countr_zero(bits));
                    at = Emit::putVx(at, block + offset - first);
                    at = Emit::putU2(at, values[offset]);
                }
                out.commit(at);
            }
        });
        if constexpr (Out::kCounts) out.add(bytes);
        return fits;
    }

    // the tag types with values in the span, dense ones by walking the span, in the writer's order
    bool tags(const Layer &layer, uint32_t spanNumber, const Places::Span &span)
    {
        Stretch<TagEntry> group = take(
            w.tagEntries, nextTag, [](const TagEntry &e) { return e.span; }, spanNumber);
        std::vector<uint32_t> stores;
        for (const TagEntry *entry = group.begin; entry != group.end; ++entry)
            if (stores.empty() || stores.back() != entry->store) stores.push_back(entry->store);
        for (uint32_t store : w.denseTagStores) {
            if (span.consecutive) {
                const uint32_t first = indexValue(layer.polygons[span.begin]);
                if (presentIn(w.columns[store]->values, first, first + (span.end - span.begin)))
                    stores.push_back(store);
                continue;
            }
            for (uint32_t i = span.begin, end = tagsReached(w.columns[store]->values, layer, span); i < end; ++i)
                if (w.columns[store]->values.find(indexValue(layer.polygons[i]))) {
                    stores.push_back(store);
                    break;
                }
        }
        std::sort(stores.begin(), stores.end());
        for (uint32_t store : stores) {
            const TagColumn &column = *w.columns[store];
            if (!chunk(kPtag, [&] {
                    out.u4(column.type);
                    if (column.values.isDense() && span.consecutive) return consecutiveTags(column, layer, span);
                    if (column.values.isDense()) {
                        for (uint32_t i = span.begin, end = tagsReached(column.values, layer, span); i < end; ++i)
                            if (const uint32_t *value = column.values.find(indexValue(layer.polygons[i])))
                                if (!tagValue(column, i, *value, span.begin)) return false;
                        return true;
                    }
                    Stretch<TagEntry> entries = ofStore(group, store);
                    for (const TagEntry *entry = entries.begin; entry != entries.end; ++entry)
                        if (!tagValue(column, entry->polygon, entry->value, span.begin)) return false;
                    return true;
                }))
                return false;
        }
        return true;
    }

    bool form()
    {
        return chunk(kForm, [&] {
            out.u4(kLwo2);
            if (!texts()) return false;
            size_t nextKept = 0, nextSpan = 0;
            keptChunks(nextKept, 0);
            for (uint32_t i = 0; i < object().layers.size(); ++i) {
                if (!layer(i, nextSpan)) return false;
                keptChunks(nextKept, i + 1);
            }
            keptChunks(nextKept, UINT32_MAX);
            return true;
        });
    }
};

}  // namespace

bool writeLwo2(const Scene &scene, uint32_t object, ByteSink &sink, ObjectFileError &error)
{
    error = {};
    if (object >= scene.objectCount())
        return fail(error, ObjectFileStatus::Unwritable, 0, "no object " + std::to_string(object) + " in the scene");
    error.path = scene.object(object).filename;
    WriteIndex index(scene, object, error);
    if (!index.index()) return false;
    Measure measure;
    Pass<Measure> counting(index, measure);
    if (!counting.form()) return false;
    Emit emit{sink, measure.chunkSizes, measure.size};
    Pass<Emit> writing(index, emit);
    writing.form();
    emit.flush();
    return emit.ok() || fail(error, ObjectFileStatus::IoError, 0, "cannot write the file");
}

}  // namespace modeller
