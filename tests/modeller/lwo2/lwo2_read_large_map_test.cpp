// Reading a per-polygon map large enough to be decoded in pieces at once: the values, the last of
// two entries for one corner, a value off its polygon's corners and the first of several errors
// come out as one pass over the chunk gives them, wherever in the chunk they lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeller/lwo2/lwo2.h"
#include "support/lwo2_bytes.h"

namespace {

using namespace modeller;

constexpr uint32_t kSide = 400;  // 160,000 quads: a VMAD of some 12 MB
constexpr uint32_t kPoints = (kSide + 1) * (kSide + 1), kQuads = kSide * kSide;

using support::lwo2bytes::Bytes;

uint32_t quadCorner(uint32_t quad, uint32_t corner)
{
    uint32_t first = quad / kSide * (kSide + 1) + quad % kSide;
    const uint32_t corners[4] = {first, first + 1, first + kSide + 2, first + kSide + 1};
    return corners[corner];
}

// One entry of the normals' VMAD.
struct Entry {
    uint32_t point, polygon;
    float value;
};

// A layer of the grid's points and quads and a VMAD with the entries given, in their order; the
// offset of each entry in the file comes back in `offsets`.
std::vector<uint8_t> gridFile(const std::vector<Entry> &entries, std::vector<uint64_t> &offsets)
{
    Bytes points, quads, map;
    for (uint32_t point = 0; point < kPoints; ++point)
        points.f4(float(point % (kSide + 1))).f4(float(point / (kSide + 1))).f4(0);
    quads.id("FACE");
    for (uint32_t quad = 0; quad < kQuads; ++quad) {
        quads.u2(4);
        for (uint32_t corner = 0; corner < 4; ++corner)
            quads.vx(quadCorner(quad, corner));
    }
    std::vector<std::vector<uint8_t>> chunks = {support::lwo2bytes::chunk("PNTS", points),
                                                support::lwo2bytes::chunk("POLS", quads)};
    map.id("NORM").u2(3).s0("N");
    const uint64_t mapStart = 12 + chunks[0].size() + chunks[1].size() + 8;
    offsets.clear();
    for (const Entry &entry : entries) {
        offsets.push_back(mapStart + map.bytes.size());
        map.vx(entry.point).vx(entry.polygon).f4(entry.value).f4(0).f4(1);
    }
    chunks.push_back(support::lwo2bytes::chunk("VMAD", map));
    return support::lwo2bytes::form(chunks);
}

// Every corner of every quad in order, each valued by its place.
std::vector<Entry> everyCorner()
{
    std::vector<Entry> entries;
    for (uint32_t quad = 0; quad < kQuads; ++quad)
        for (uint32_t corner = 0; corner < 4; ++corner)
            entries.push_back({quadCorner(quad, corner), quad, float(quad * 4 + corner)});
    return entries;
}

TEST(Lwo2ReadLargeMap, ValuesAreThoseOfOnePassWhereverTheyLie)
{
    struct Case {
        const char *name;
        std::vector<Entry> extra;  // after every corner's entry
        uint32_t changedCorner;    // whose value the extra entries change, kNone for none
        float changedValue;
        bool offCorner;  // the extra entry names a point that is none of its polygon's corners
    };
    const uint32_t lastQuad = kQuads - 1;
    const Case cases[] = {
        {"every corner once", {}, kNone, 0, false},
        {"the first corner again at the end", {{quadCorner(0, 0), 0, -1.0f}}, 0, -1.0f, false},
        {"a middle corner again at the end",
         {{quadCorner(kQuads / 2, 2), kQuads / 2, -2.0f}},
         kQuads / 2 * 4 + 2,
         -2.0f,
         false},
        {"a point off its polygon at the end", {{quadCorner(lastQuad, 0), 0, -3.0f}}, kNone, 0, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Entry> entries = everyCorner();
        entries.insert(entries.end(), test.extra.begin(), test.extra.end());
        std::vector<uint64_t> offsets;
        std::vector<uint8_t> bytes = gridFile(entries, offsets);
        Scene scene;
        uint32_t object = kNone;
        ObjectFileError error;
        ASSERT_TRUE(readLwo2(scene, bytes, "grid.lwo", object, error)) << error.message();
        const VMap &map = scene.object(object).vmaps.at(0);

        size_t wrong = 0;
        for (uint32_t corner = 0; corner < 4 * kQuads; ++corner) {
            const float *value = map.corners().find(corner);
            float expected = corner == test.changedCorner ? test.changedValue : float(corner);
            if (!value || value[0] != expected || value[1] != 0 || value[2] != 1) ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(map.corners().count(), 4 * size_t(kQuads));
        ASSERT_EQ(map.offCornerValueCount(), test.offCorner ? 1u : 0u);
        if (test.offCorner) {
            const VMap::OffCornerValue off = map.offCornerValue(0);
            EXPECT_EQ(off.point, PointIndex{quadCorner(lastQuad, 0)});
            EXPECT_EQ(off.polygon, PolygonIndex{0});
            EXPECT_EQ(off.value[0], -3.0f);
        }
    }
}

TEST(Lwo2ReadLargeMap, TheFirstBadEntryIsTheErrorWhereverItLies)
{
    struct Case {
        const char *name;
        std::vector<size_t> bad;  // entries whose point index is out of range, by place in the chunk
    };
    const size_t entries = 4 * size_t(kQuads);
    const Case cases[] = {
        {"near the start", {10}},
        {"in the middle", {entries / 2}},
        {"the last", {entries - 1}},
        {"one late and one early", {entries * 7 / 8, entries / 8}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Entry> list = everyCorner();
        size_t first = entries;
        for (size_t at : test.bad) {
            list[at].point = kPoints + uint32_t(at);
            first = std::min(first, at);
        }
        std::vector<uint64_t> offsets;
        std::vector<uint8_t> bytes = gridFile(list, offsets);
        Scene scene;
        uint32_t object = kNone;
        ObjectFileError error;
        EXPECT_FALSE(readLwo2(scene, bytes, "grid.lwo", object, error));
        EXPECT_EQ(error.offset, offsets[first]);
        EXPECT_EQ(error.what, "VMAD point index " + std::to_string(kPoints + first) + " out of range (" +
                                  std::to_string(kPoints) + " points)");
        EXPECT_EQ(scene.objectCount(), 0u);
        EXPECT_EQ(scene.pointCount(), 0u);
    }
}

}  // namespace
