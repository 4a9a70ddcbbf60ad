// Reading LWO2 files: what a file holds arrives in the scene, peculiar but valid files read, and a
// bad file of any kind is refused with its offset and reason, leaving the scene as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "modeller/files/file_system.h"
#include "modeller/formats/object_formats.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "support/lwo2_bytes.h"

namespace {

using namespace modeller;

// FACE is a polygon type, SURF and SMGP are PTAG types, TXUV and WGHT are map types. SURF is also
// the id of a chunk, and the first test uses it in both senses: as a column of tags and as the id
// of a kept chunk.
const LWID FACE = lwid("FACE"), SURF = lwid("SURF"), SMGP = lwid("SMGP"), TXUV = lwid("TXUV"), WGHT = lwid("WGHT");

using Body = support::lwo2bytes::Bytes;
using Chunk = std::vector<uint8_t>;
using support::lwo2bytes::chunk;
using support::lwo2bytes::form;

// Where chunk `index` begins in the file that form() makes of these chunks. Each element already
// holds its own header, so their sizes simply add up. An index equal to the number of chunks gives
// the end of the file, which the prefix test relies on.
uint64_t chunkOffset(const std::vector<Chunk> &chunks, size_t index)
{
    // The FORM header comes first: 4 bytes of id, 4 of size and 4 of type.
    uint64_t offset = 12;
    for (size_t i = 0; i < index; ++i)
        offset += chunks[i].size();
    return offset;
}

// PTAG entries of a text type such as SURF refer to these texts by their place in the list,
// counted from 0.
Chunk tags(std::initializer_list<std::string> texts)
{
    Body body;
    for (const std::string &text : texts)
        body.s0(text);
    return chunk("TAGS", body);
}

// The fixed part of a LAYR body: number, flags and pivot take 16 bytes, then comes the name. It
// returns the body and not a finished chunk, so that a caller can append the optional parent field
// and any bytes after it.
Body layerHeader(uint32_t number, const std::string &name = "")
{
    return Body().u2(number).u2(0).f4(0).f4(0).f4(0).s0(name);
}

Chunk layer(uint32_t number = 0)
{
    return chunk("LAYR", layerHeader(number));
}

// Points on a grid two wide that rise by 0.5 each, so that no two share a position. Point 3 is (3
// % 2, 3 / 2, 0.5 * 3) = (1, 1, 1.5), and four points span a box from (0, 0, 0) to (1, 1, 1.5),
// the BBOX the tests use.
Chunk points(int count)
{
    Body body;
    for (int i = 0; i < count; ++i)
        body.f4(float(i % 2)).f4(float(i / 2)).f4(0.5f * float(i));
    return chunk("PNTS", body);
}

// Polygons as lists of short point indices.
Chunk polygons(std::initializer_list<std::initializer_list<uint32_t>> list, const char *type = "FACE")
{
    Body body;
    body.id(type);
    for (auto corners : list) {
        body.u2(uint32_t(corners.size()));
        // Two bytes hold an index only below 0xFF00, because a first byte of 0xFF marks the
        // four-byte form. The lists in these tests stay far below that.
        for (uint32_t point : corners)
            body.u2(point);
    }
    return chunk("POLS", body);
}

// TAGS, one layer of four points with a UV map on options, a quad and a triangle with a surface
// and a smoothing group, a per-polygon UV value, and a surface chunk the scene does not model.
std::vector<Chunk> validChunks()
{
    // The order carries meaning: the VMPA gives the options of the VMAP right after it, and PTAG
    // and VMAD count polygons in the POLS before them. The surface has to stay last, since the
    // first test takes it with back() to compare the kept body.
    return {
        tags({"Default", "DkBlu"}),
        layer(),
        points(4),
        chunk("BBOX", Body().f4(0).f4(0).f4(0).f4(1).f4(1).f4(1.5f)),
        chunk("VMPA", Body().u4(0).u4(6)),
        chunk("VMAP",
              Body().id("TXUV").u2(2).s0("UV").u2(0).f4(0).f4(0).u2(1).f4(1).f4(0).u2(2).f4(1).f4(1).u2(3).f4(0).f4(1)),
        polygons({{0, 1, 2, 3}, {0, 2, 3}}),
        chunk("PTAG", Body().id("SURF").u2(0).u2(0).u2(1).u2(0)),
        chunk("PTAG", Body().id("SMGP").u2(1).u2(7)),
        chunk("VMAD", Body().id("TXUV").u2(2).s0("UV").u2(2).u2(1).f4(0.5f).f4(0.25f)),
        chunk("SURF", Body().s0("Default").s0("").id("DIFF").u2(4).f4(1)),
    };
}

// A scene that already holds an object, so that reads must leave it alone and add after it.
struct Populated {
    Scene scene;
    // Declared after `scene` because its initializer calls it, and members are initialized in the
    // order of their declaration.
    uint32_t first = scene.addObject("first.lwo");
    // Gives the scene one object with one layer, two points and a polygon of two corners. These
    // are the counts expectUnchanged() checks, and they make the next object read number 1.
    Populated()
    {
        uint32_t layerIndex = scene.addLayer(first, 0);
        PointIndex a = scene.addPoint(first, layerIndex, {9, 9, 9});
        PointIndex b = scene.addPoint(first, layerIndex, {8, 8, 8});
        scene.addPolygon(first, layerIndex, FACE, std::vector<PointIndex>{a, b});
    }
    // Compares counts, so anything a failed read had added and left behind would show. The tag
    // columns belong to the scene and not to an object, and the first object's polygon carries no
    // tags, so a single column would come from the failed read.
    void expectUnchanged() const
    {
        EXPECT_EQ(scene.objectCount(), 1u);
        EXPECT_EQ(scene.pointCount(), 2u);
        EXPECT_EQ(scene.polygonCount(), 1u);
        EXPECT_TRUE(scene.tagColumns().empty());
    }
};

// Follows each chunk of validChunks() to its place in the scene or in the layout kept with the
// object. The scene is populated beforehand, so indices within the file and indices within the
// scene differ, and a reader that mixed them up would fail here.
TEST(Lwo2Read, FileArrivesAsANewObject)
{
    Populated populated;
    Scene &scene = populated.scene;
    uint32_t object = kNone;
    ObjectFileError error;
    ASSERT_TRUE(readLwo2(scene, form(validChunks()), "valid.lwo", object, error)) << error.message();
    // The object made beforehand has index 0.
    ASSERT_EQ(object, 1u);
    const Object &read = scene.object(object);
    EXPECT_EQ(read.filename, "valid.lwo");
    ASSERT_EQ(read.layers.size(), 1u);
    EXPECT_EQ(read.foreground, std::vector<uint32_t>{0});
    const Lwo2Layout &layout = layoutOf(read);
    const Layer &layer0 = read.layers[0];
    EXPECT_EQ(layer0.number, 0);
    // The LAYR chunk ends after the name, and a missing parent field means no parent.
    EXPECT_EQ(layer0.parent, -1);
    ASSERT_EQ(layer0.points.size(), 4u);
    EXPECT_EQ(scene.point(layer0.points[3]).position, (Vec3f{1, 1, 1.5f}));
    ASSERT_EQ(layer0.polygons.size(), 2u);
    PolygonIndex quad = layer0.polygons[0], triangle = layer0.polygons[1];
    EXPECT_EQ(scene.polygon(triangle).type, FACE);
    ASSERT_EQ(scene.polygon(triangle).cornerCount, 3u);
    // The triangle is {0, 2, 3} in the file, so its corner 1 is the layer's point 2.
    EXPECT_EQ(scene.cornerPoint(triangle, 1), layer0.points[2]);

    // text tags by TAGS index, numeric ones as numbers
    EXPECT_STREQ(scene.tagText(quad, SURF), "Default");
    EXPECT_STREQ(scene.tagText(triangle, SURF), "Default");
    // The SMGP chunk has one entry, polygon 1 with value 7. The quad is polygon 0 and so has no
    // value, which reads as kNone and not as 0.
    EXPECT_EQ(scene.tagValue(quad, SMGP), kNone);
    EXPECT_EQ(scene.tagValue(triangle, SMGP), 7u);
    EXPECT_TRUE(scene.tagColumn(SMGP)->numeric);
    // Tag types are listed in the order in which their PTAG chunks stand in the file.
    EXPECT_EQ(layout.tagOrder, (std::vector<LWID>{SURF, SMGP}));

    // the map with its per-point and per-polygon values, and its options kept with it
    VMap *uv = scene.findVMap(object, TXUV, "UV");
    // The VMAP and the VMAD share type and name, so both end up in this one map, the first as
    // values by point and the second as values by polygon corner.
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->dimension, 2);
    ASSERT_NE(uv->pointValue(layer0.points[1]), nullptr);
    EXPECT_EQ(uv->pointValue(layer0.points[1])[0], 1.0f);
    ASSERT_NE(uv->cornerValue(scene, layer0.points[2], triangle), nullptr);
    EXPECT_EQ(uv->cornerValue(scene, layer0.points[2], triangle)[1], 0.25f);
    // Point 2 is a corner of the quad too, but the VMAD entry names polygon 1 alone. The lookup
    // gives null here although the point has a per-point value (1, 1), so a caller has to fall
    // back to that value itself.
    EXPECT_EQ(uv->cornerValue(scene, layer0.points[2], quad), nullptr);
    // One map in the scene, yet two entries in the layout, one for each chunk it came from. Only
    // the VMAP had a VMPA in front of it, so only the first entry has options.
    ASSERT_EQ(layout.layer(0).fileMaps.size(), 2u);
    ASSERT_NE(layout.layer(0).fileMaps[0].firstOptions(), nullptr);
    EXPECT_EQ(*layout.layer(0).fileMaps[0].firstOptions(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 6}));
    EXPECT_EQ(layout.layer(0).fileMaps[1].chunk, lwid("VMAD"));
    EXPECT_EQ(layout.layer(0).fileMaps[1].firstOptions(), nullptr);

    // the surface is kept whole, after the layer
    ASSERT_EQ(layout.keptChunks.size(), 1u);
    EXPECT_EQ(layout.keptChunks[0].id, SURF);
    EXPECT_EQ(layout.keptChunks[0].layersBefore, 1u);
    Chunk surface = validChunks().back();
    // The first 8 bytes are the chunk's id and size, which the kept body leaves out.
    EXPECT_EQ(layout.keptChunks[0].body, std::vector<uint8_t>(surface.begin() + 8, surface.end()));

    // the object read first is untouched
    EXPECT_EQ(scene.object(populated.first).layers[0].points.size(), 2u);
    EXPECT_TRUE(scene.object(populated.first).vmaps.empty());
}

// Indices in POLS, VMAP and PTAG count from the latest list of points or polygons, while TAGS
// texts number on through all their chunks. The geometry here comes before any LAYR and goes into
// an implied layer with number 0 and no name.
TEST(Lwo2Read, GeometryBeforeAnyLayerAndListsContinued)
{
    // no LAYR; TAGS in two chunks; a second PNTS that later indices count from, one index in the
    // long form although it is small
    std::vector<Chunk> chunks = {
        tags({"A"}),
        points(2),
        tags({"B"}),
        points(2),
        chunk("POLS", Body().id("FACE").u2(2).u2(0).raw({0xFF, 0, 0, 1})),
        chunk("VMAP", Body().id("WGHT").u2(1).s0("W").u2(0).f4(0.75f)),
        chunk("PTAG", Body().id("SURF").u2(0).u2(1)),
    };
    Scene scene;
    uint32_t object;
    ObjectFileError error;
    ASSERT_TRUE(readLwo2(scene, form(chunks), "implied.lwo", object, error)) << error.message();
    const Object &read = scene.object(object);
    ASSERT_EQ(read.layers.size(), 1u);
    const Layer &implied = read.layers[0];
    EXPECT_EQ(implied.number, 0);
    EXPECT_TRUE(implied.name.empty());
    ASSERT_EQ(implied.points.size(), 4u);
    ASSERT_EQ(implied.polygons.size(), 1u);
    // Index 0 of the second PNTS is the layer's third point, because the first PNTS brought two.
    // The next corner, written FF 00 00 01, is index 1 in the long form and so the fourth point.
    EXPECT_EQ(scene.cornerPoint(implied.polygons[0], 0), implied.points[2]);
    EXPECT_EQ(scene.cornerPoint(implied.polygons[0], 1), implied.points[3]);
    // Tag index 1 is the first text of the second TAGS chunk, as the first chunk holds only index
    // 0.
    EXPECT_STREQ(scene.tagText(implied.polygons[0], SURF), "B");
    VMap *weight = scene.findVMap(object, WGHT, "W");
    ASSERT_NE(weight, nullptr);
    // The VMAP's index 0 also counts from the second PNTS. Were it counted from the start of the
    // layer, the weight would sit on this point instead.
    EXPECT_EQ(weight->pointValue(implied.points[0]), nullptr);
    ASSERT_NE(weight->pointValue(implied.points[2]), nullptr);
    EXPECT_EQ(*weight->pointValue(implied.points[2]), 0.75f);
}

TEST(Lwo2Read, OddChunksAndUnknownBytesAreKept)
{
    // a layer header with unknown trailing bytes, options followed by no map, an odd chunk with its
    // pad and a last odd chunk without one
    std::vector<Chunk> chunks = {
        chunk("LAYR", layerHeader(2, "odd").u2(0xFFFF).raw({1, 2, 3})),
        chunk("VMPA", Body().u4(1).u4(6)),
        points(1),
        chunk("ZQ01", Body().raw({7, 8, 9})),
        chunk("ZQ02", Body().raw({5}), false),
    };
    Scene scene;
    uint32_t object;
    ObjectFileError error;
    ASSERT_TRUE(readLwo2(scene, form(chunks), "odd.lwo", object, error)) << error.message();
    const Object &read = scene.object(object);
    const Lwo2Layout &layout = layoutOf(read);
    ASSERT_EQ(read.layers.size(), 1u);
    EXPECT_EQ(read.layers[0].name, "odd");
    // The parent field is present here but holds 0xFFFF, the explicit form of no parent. The three
    // bytes after it are the unknown ones that must come back below.
    EXPECT_EQ(read.layers[0].parent, -1);
    EXPECT_EQ(layout.layer(0).extraHeader, (std::vector<uint8_t>{1, 2, 3}));
    // The VMPA is followed by PNTS and not by a map, so there is nothing to attach it to and it is
    // kept like an unknown chunk, in its place before the two others.
    ASSERT_EQ(layout.keptChunks.size(), 3u);
    EXPECT_EQ(layout.keptChunks[0].id, lwid("VMPA"));
    EXPECT_EQ(layout.keptChunks[0].body, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 6}));
    // Three bytes, without the pad byte that follows an odd chunk in the file. The last chunk has
    // no pad at all, and the file ends right after its single byte.
    EXPECT_EQ(layout.keptChunks[1].body, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(layout.keptChunks[2].body, (std::vector<uint8_t>{5}));
    for (const KeptChunk &kept : layout.keptChunks)
        EXPECT_EQ(kept.layersBefore, 1u);
}

// Options in front of a later VMAP of a map the layer lists already stay in front of a VMAP of
// that map: the merged values are split again where the file split them, so the written file puts
// every VMPA where it stood, and writing what was read back gives the same bytes.
TEST(Lwo2Read, LaterOptionsOfAMapOnALayerStayWhereTheyStood)
{
    auto options = [](uint32_t value) { return chunk("VMPA", Body().u4(0).u4(value)); };
    // The value depends on the point alone, 0.125 * (point + 1), so point 2 has 0.375 in whichever
    // part it is listed. The expected chunks can thus be given as lists of points.
    auto weights = [](std::initializer_list<uint32_t> list) {
        Body body = Body().id("WGHT").u2(1).s0("W");
        for (uint32_t point : list)
            body.u2(point).f4(0.125f * float(point + 1));
        return chunk("VMAP", body);
    };
    struct Case {
        const char *name;
        // The map's chunks as read, and as the writer should put them. A VMAP without options of
        // its own joins the part before it, so {0} and {1} become {0, 1}. Points are written in
        // ascending order, and a later part with values takes all from its lowest point on: {2, 3}
        // followed by {0} gives an empty first part and {0, 2, 3} in the second.
        std::vector<Chunk> maps, written;
    };
    const Case cases[] = {
        {"the values split in two halves",
         {options(0x11), weights({0, 1}), options(0x22), weights({2, 3})},
         {options(0x11), weights({0, 1}), options(0x22), weights({2, 3})}},
        {"a map of the same name in between",
         {options(0x11), weights({0}), weights({1}), options(0x22), weights({3, 2})},
         {options(0x11), weights({0, 1}), options(0x22), weights({2, 3})}},
        {"a later part with no values",
         {options(0x11), weights({0, 1}), options(0x22), weights({}), options(0x33), weights({2})},
         {options(0x11), weights({0, 1}), options(0x22), weights({}), options(0x33), weights({2})}},
        {"a later part that reaches below the first",
         {options(0x11), weights({2, 3}), options(0x22), weights({0})},
         {options(0x11), weights({}), options(0x22), weights({0, 2, 3})}},
        {"the same point in two parts, the later value kept",
         {options(0x11), weights({1, 2}), options(0x22), weights({2, 3})},
         {options(0x11), weights({1}), options(0x22), weights({2, 3})}},
    };
    // The bounds of points(4). The input has no BBOX; the writer adds one after the points, so
    // only the expected file lists it.
    const Chunk box = chunk("BBOX", Body().f4(0).f4(0).f4(0).f4(1).f4(1).f4(1.5f));
    // A second map with no VMPA in front of it. It stands right after the last part with options
    // and must not be given any when written.
    const Chunk other = chunk("VMAP", Body().id("WGHT").u2(1).s0("X").u2(0).f4(1));
    const Chunk faces = polygons({{0, 1, 2}});
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Chunk> input = {layer(), points(4)}, expected = {layer(), points(4), box};
        input.insert(input.end(), test.maps.begin(), test.maps.end());
        expected.insert(expected.end(), test.written.begin(), test.written.end());
        for (std::vector<Chunk> *file : {&input, &expected})
            file->insert(file->end(), {other, faces});
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        ASSERT_TRUE(readLwo2(scene, form(input), "options.lwo", object, error)) << error.message();
        // The options belong to parts of the map. If one were also kept as a chunk of its own, it
        // would be written twice.
        EXPECT_TRUE(layoutOf(scene.object(object)).keptChunks.empty());
        std::vector<uint8_t> once, twice;
        ASSERT_TRUE(writeObject(scene, object, once, error)) << error.message();
        EXPECT_TRUE(once == form(expected));
        // A fresh scene, so the second file is read without anything from the first. The object
        // index is 0 in both.
        Scene again;
        ASSERT_TRUE(readLwo2(again, once, "once.lwo", object, error)) << error.message();
        ASSERT_TRUE(writeObject(again, object, twice, error)) << error.message();
        EXPECT_TRUE(once == twice);
    }
}

// Options in front of a later VMAD of a map the layer lists already are kept as a chunk of their
// own, after the same POLS or a later one, and rewrites neither lose nor add a VMPA.
TEST(Lwo2Read, LaterOptionsOfAPerPolygonMapAreKeptOnce)
{
    auto options = [](uint32_t value) { return chunk("VMPA", Body().u4(0).u4(value)); };
    // One value for a point on polygon 0, counted in the latest POLS. That is why the cases with a
    // second POLS use point 3, a corner of {0, 2, 3}, and the others point 1, a corner of {0, 1,
    // 2}.
    auto uv = [](uint32_t point) {
        return chunk("VMAD", Body().id("TXUV").u2(2).s0("UV").u2(point).u2(0).f4(0.5f).f4(0));
    };
    struct Case {
        const char *name;
        std::vector<Chunk> later;  // after a POLS of one polygon with the map on options 1
        // Bodies of the VMPA chunks expected among the kept chunks. The first options are not
        // listed, as they stay with the map.
        std::vector<std::vector<uint8_t>> kept;
    };
    // The bodies that options(1) and options(2) produce: two four-byte numbers, high byte first.
    const std::vector<uint8_t> one = {0, 0, 0, 0, 0, 0, 0, 1}, two = {0, 0, 0, 0, 0, 0, 0, 2};
    const Case cases[] = {
        {"other options after the same POLS", {options(2), uv(1)}, {two}},
        {"the same options after the same POLS", {options(1), uv(1)}, {one}},
        {"the map's options after a later POLS", {polygons({{0, 2, 3}}, "PTCH"), options(1), uv(3)}, {one}},
        {"other options after a later POLS", {polygons({{0, 2, 3}}, "PTCH"), options(2), uv(3)}, {two}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Chunk> chunks = {layer(), points(4), polygons({{0, 1, 2}}), options(1), uv(0)};
        chunks.insert(chunks.end(), test.later.begin(), test.later.end());
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        ASSERT_TRUE(readLwo2(scene, form(chunks), "options.lwo", object, error)) << error.message();
        const Object &read = scene.object(object);
        ASSERT_EQ(layoutOf(read).keptChunks.size(), test.kept.size());
        for (size_t i = 0; i < test.kept.size(); ++i)
            EXPECT_EQ(layoutOf(read).keptChunks[i].body, test.kept[i]);
        std::vector<uint8_t> once, twice;
        ASSERT_TRUE(writeObject(scene, object, once, error)) << error.message();
        Scene again;
        ASSERT_TRUE(readLwo2(again, once, "once.lwo", object, error)) << error.message();
        // The same count after a round trip: the kept VMPA was written once and read back as a
        // kept chunk again, neither attached to the map nor doubled.
        EXPECT_EQ(layoutOf(again.object(object)).keptChunks.size(), test.kept.size());
        ASSERT_TRUE(writeObject(again, object, twice, error)) << error.message();
        // The two written files are compared with each other and not with the input, to which the
        // writer may add chunks of its own such as the BBOX.
        EXPECT_TRUE(once == twice);
    }
}

// A layer's parent is given by number, so it may stand later in the file and can only be looked up
// once all layers are known. A link that leads nowhere or round in a circle becomes -1, and the
// file still reads.
TEST(Lwo2Read, ParentsThatNameNoLayerOrFormACycleMeanNone)
{
    // One more than a two-byte field can hold, so it cannot be confused with a parent a file could
    // name. 0xFFFF would not do, as it is itself one of the cases.
    constexpr uint32_t kNoField = 0x10000;
    struct Case {
        const char *name;
        std::vector<std::pair<uint32_t, uint32_t>> layers;  // number, parent field
        std::vector<int> parents;
    };
    // In a cycle the link that leads back to the cycle's first layer in the file is the one
    // dropped. In the last case 1 has parent 3, 3 has 2 and 2 has 1, so layer 2 loses its parent
    // while 1 and 3 keep theirs. Layers outside the cycle are not affected.
    const Case cases[] = {
        {"parent later in the file", {{3, 4}, {4, kNoField}, {2, 3}}, {4, -1, 3}},
        {"no such layer", {{0, 9}}, {-1}},
        {"explicit none", {{0, 0xFFFF}}, {-1}},
        {"own parent", {{5, 5}}, {-1}},
        {"cycle of two", {{1, 2}, {2, 1}}, {2, -1}},
        {"cycle below a root", {{0, kNoField}, {1, 3}, {2, 1}, {3, 2}, {4, 0}}, {-1, 3, -1, 2, 0}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Chunk> chunks;
        for (auto [number, parent] : test.layers) {
            Body header = layerHeader(number);
            // The field is left out altogether for kNoField, which is a different file from one
            // that holds 0xFFFF.
            if (parent != kNoField) header.u2(parent);
            chunks.push_back(chunk("LAYR", header));
        }
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        ASSERT_TRUE(readLwo2(scene, form(chunks), "layers.lwo", object, error)) << error.message();
        std::vector<int> parents;
        for (const Layer &layer : scene.object(object).layers)
            parents.push_back(layer.parent);
        EXPECT_EQ(parents, test.parents);
    }
}

TEST(Lwo2Read, OtherFormatsAreNamedAndRefused)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char *what;
    };
    // The content does not matter, since the type in the FORM header already decides the refusal.
    std::vector<Chunk> some = {chunk("SRFS", Body().s0("Default"))};
    const Case cases[] = {
        {form(some, "LWOB"), "an LWOB file"},
        {form(some, "LWLO"), "an LWOB file"},
        {form(some, "LWO3"), "an LWO3 file"},
        {form(some, "LXOB"), "a FORM of type LXOB"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "no IFF FORM header"},
    };
    for (const Case &test : cases) {
        Populated populated;
        uint32_t object = kNone;
        ObjectFileError error;
        EXPECT_FALSE(readLwo2(populated.scene, test.bytes, "other.lwo", object, error));
        // Another format is Unrecognised and not Corrupt, which is for files that claim to be LWO2
        // and break its rules.
        EXPECT_EQ(error.status, ObjectFileStatus::Unrecognised);
        EXPECT_NE(error.what.find(test.what), std::string::npos) << error.what;
        EXPECT_NE(error.what.find("not LWO2"), std::string::npos) << error.what;
        populated.expectUnchanged();
    }
}

struct Corruption {
    const char *name;
    std::vector<uint8_t> bytes;
    // Counted from the start of the file, not of the chunk.
    uint64_t offset;
    const char *what;
};

// Checks all a refusal promises: the status, the exact offset, the reason, the message put
// together from them, an object index left at kNone and a scene without traces of the attempt. The
// reason is matched as a part of the text, so a case need only give its telling words.
void expectRefused(const Corruption &test)
{
    SCOPED_TRACE(test.name);
    Populated populated;
    uint32_t object = kNone;
    ObjectFileError error;
    EXPECT_FALSE(readLwo2(populated.scene, test.bytes, "bad.lwo", object, error));
    EXPECT_EQ(error.status, ObjectFileStatus::Corrupt);
    EXPECT_EQ(error.offset, test.offset);
    EXPECT_NE(error.what.find(test.what), std::string::npos) << error.what;
    EXPECT_EQ(error.message(), "bad.lwo: offset " + std::to_string(test.offset) + ": " + error.what);
    EXPECT_EQ(object, kNone);
    populated.expectUnchanged();
}

TEST(Lwo2Read, BadFormHeadersAreRefused)
{
    std::vector<uint8_t> valid = form(validChunks());
    // The FORM size counts the type's four bytes as well, so 4 is the least it can be.
    std::vector<uint8_t> sizeBelowFour = support::lwo2bytes::formHeader(2);
    std::vector<uint8_t> sizePastEnd = valid;
    // A correct size is the file's length less the 8 bytes of id and size; two more reach past the
    // end. The 0 is the offset where the chunk to change begins, here the FORM itself.
    support::lwo2bytes::setSize(sizePastEnd, 0, uint32_t(valid.size() - 8 + 2));
    std::vector<uint8_t> trailing = valid;
    trailing.insert(trailing.end(), {0, 0, 0});
    // Offset 4 is the size field, which is at fault when the size is wrong. A header that is cut
    // is reported where the file ends, and trailing bytes where the FORM ends.
    const Corruption cases[] = {
        {"empty", {}, 0, "file ends inside the FORM header"},
        {"header cut", {'F', 'O', 'R', 'M', 0, 0}, 6, "file ends inside the FORM header"},
        {"size below 4", sizeBelowFour, 4, "FORM size 2 is below 4"},
        {"size past the end", sizePastEnd, 4, "runs past the end of the file"},
        {"trailing bytes", trailing, valid.size(), "3 bytes after the end of the FORM"},
    };
    for (const Corruption &test : cases)
        expectRefused(test);
}

TEST(Lwo2Read, CorruptChunksAreRefusedWithTheirOffset)
{
    struct Case {
        const char *name;
        std::vector<Chunk> chunks;
        size_t chunk;    // the chunk where the fault lies
        // It is 0 when the chunk as a whole is at fault, such as its size, its place in the order
        // or its map's dimension. For a bad entry it is where the entry begins: a polygon in POLS
        // starts at 12, after 8 bytes of header and 4 of type. For an entry cut short it is the
        // field that is incomplete.
        uint64_t delta;  // the fault's offset from the start of that chunk
        const char *what;
    };
    // The start of a VMAP or VMAD body, to which a case adds its entries. They begin at 8 + 4 + 2
    // + 2 = 16 with the name "W", and at 18 with "UV", whose zero and pad byte make it four bytes
    // long.
    auto map = [](const char *type, uint32_t dimension, const char *name) {
        return Body().id(type).u2(dimension).s0(name);
    };
    // In the first case the size 0xFFFFFFF8 plus the 8 bytes of header is 2 to the 32nd, which is
    // 0 in 32 bits. An end computed that way would seem to lie inside the FORM, so the check has
    // to be made in wider numbers or against the bytes left.
    const Case cases[] = {
        {"chunk size wraps 32 bits",
         {tags({"A"}), Body().id("PNTS").u4(0xFFFFFFF8).bytes},
         1,
         0,
         "PNTS chunk size 4294967288 runs past the end of the FORM"},
        {"chunk id not printable", {tags({"A"}), chunk("P\x01TS", Body())}, 1, 0, "not printable"},
        {"chunk header cut", {tags({"A"}), Body().id("PNTS").bytes}, 1, 0, "truncated chunk header"},
        {"points not a multiple of 12",
         {layer(), chunk("PNTS", Body().f4(0).f4(0).f4(0).raw({1}))},
         1,
         0,
         "PNTS size 13 is not a multiple of 12"},
        {"box of the wrong size", {layer(), points(1), chunk("BBOX", Body().f4(0).f4(0).f4(0))}, 2, 0, "BBOX size 12"},
        {"layer header short", {chunk("LAYR", Body().u2(0).u2(0))}, 0, 12, "LAYR chunk too short"},
        {"layer name unterminated",
         {chunk("LAYR", Body().u2(0).u2(0).f4(0).f4(0).f4(0).raw({'a', 'b'}))},
         0,
         24,
         "LAYR name without its terminating zero"},
        {"tag text unterminated",
         {chunk("TAGS", Body().s0("Default").raw({'a', 'b', 'c'}))},
         0,
         16,
         "TAGS text without its terminating zero"},
        {"polygon point out of range",
         {layer(), points(3), polygons({{0, 1, 3}})},
         2,
         12,
         "POLS point index 3 out of range (3 points)"},
        {"polygon count past the data",
         {layer(), points(3), chunk("POLS", Body().id("FACE").u2(5).u2(0).u2(1))},
         2,
         12,
         "POLS polygon of 5 corners runs past the end of the chunk"},
        {"long index cut",
         {layer(), points(3), chunk("POLS", Body().id("FACE").u2(1).raw({0xFF, 0}))},
         2,
         14,
         "POLS chunk ends inside an entry"},
        {"polygons before points", {layer(), polygons({{0}})}, 1, 0, "POLS before any PNTS"},
        {"map before points", {layer(), chunk("VMAP", map("WGHT", 1, "W"))}, 1, 0, "VMAP before any PNTS"},
        {"per-polygon map before polygons",
         {layer(), points(2), chunk("VMAD", map("TXUV", 2, "UV"))},
         2,
         0,
         "VMAD before any POLS"},
        {"tags before polygons",
         {tags({"A"}), layer(), points(2), chunk("PTAG", Body().id("SURF"))},
         3,
         0,
         "PTAG before any POLS"},
        {"map point out of range",
         {layer(), points(4), chunk("VMAP", map("WGHT", 1, "W").u2(9).f4(1))},
         2,
         16,
         "VMAP point index 9 out of range (4 points)"},
        {"map entry cut",
         {layer(), points(4), chunk("VMAP", map("TXUV", 2, "UV").u2(1).f4(1))},
         2,
         20,
         "VMAP chunk ends inside an entry"},
        {"map name unterminated",
         {layer(), points(4), chunk("VMAP", Body().id("WGHT").u2(1).raw({'W', 'x'}))},
         2,
         14,
         "VMAP name without its terminating zero"},
        {"per-polygon polygon out of range",
         {layer(), points(4), polygons({{0, 1, 2}}), chunk("VMAD", map("TXUV", 2, "UV").u2(1).u2(1).f4(0).f4(0))},
         3,
         18,
         "VMAD polygon index 1 out of range (1 polygons)"},
        {"dimension 0 where values are needed",
         {layer(), points(4), chunk("VMAP", map("TXUV", 0, "UV"))},
         2,
         0,
         "VMAP \"UV\" of type TXUV has dimension 0, not 2"},
        {"colour map wider than its type",
         {layer(), points(4), chunk("VMAP", map("RGB ", 5, "paint"))},
         2,
         0,
         "VMAP \"paint\" of type RGB  has dimension 5, not 3"},
        {"implausible dimension",
         {layer(), points(4), chunk("VMAP", map("ZZZZ", 5000, "Z"))},
         2,
         0,
         "implausible dimension 5000"},
        {"one map with two dimensions",
         {layer(), points(4), chunk("VMAP", map("ZZZZ", 1, "W")), chunk("VMAP", map("ZZZZ", 2, "W"))},
         3,
         0,
         "has dimension 2, elsewhere 1"},
        {"tag text index out of range",
         {tags({"A"}), layer(), points(3), polygons({{0, 1, 2}}), chunk("PTAG", Body().id("SURF").u2(0).u2(5))},
         4,
         12,
         "PTAG SURF tag index 5 out of range (1 TAGS texts)"},
        {"tag polygon out of range",
         {tags({"A"}), layer(), points(3), polygons({{0, 1, 2}}), chunk("PTAG", Body().id("SMGP").u2(1).u2(5))},
         4,
         12,
         "PTAG polygon index 1 out of range (1 polygons)"},
        {"tag entry cut",
         {layer(), points(3), polygons({{0, 1, 2}}), chunk("PTAG", Body().id("SMGP").u2(0))},
         3,
         14,
         "PTAG chunk ends inside an entry"},
    };
    // form() gives the whole a matching FORM size, so the reader gets past the header and meets
    // the fault inside the chunk.
    for (const Case &test : cases)
        expectRefused({test.name, form(test.chunks), chunkOffset(test.chunks, test.chunk) + test.delta, test.what});
}

// Every prefix of a valid file, each in a buffer of exactly its size: as cut, with the FORM size
// made to match, and with the cut chunk's size made to match too, so that the reader walks into
// the cut data. A failed read leaves the scene alone; only a cut between chunks can read.
TEST(Lwo2Read, EveryPrefixOfAFileIsSafe)
{
    std::vector<Chunk> chunks = validChunks();
    std::vector<uint8_t> whole = form(chunks);
    std::vector<uint64_t> starts;
    // The loop runs one past the last chunk, so the list ends with the file's own length and each
    // cut falls between two entries.
    for (size_t i = 0; i <= chunks.size(); ++i)
        starts.push_back(chunkOffset(chunks, i));
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // The first variant keeps the old FORM size, which now runs past the end, or has no
        // complete header at all, so it must fail at any length.
        std::vector<std::vector<uint8_t>> variants = {cut};
        if (length >= 12) {
            support::lwo2bytes::setSize(cut, 0, uint32_t(length - 8));
            variants.push_back(cut);
            // The last chunk that starts at or before the cut. TAGS takes 8 + 8 + 6 = 22 bytes
            // from offset 12, so a cut at 25 gives chunk 0 and a cut at 34 gives chunk 1, of which
            // nothing is left.
            size_t chunk = std::upper_bound(starts.begin(), starts.end(), length) - starts.begin() - 1;
            // The size field can be rewritten only if the chunk's 8-byte header survived the cut.
            // For a cut at 25 the size of TAGS becomes 25 - 12 - 8 = 5.
            if (length >= starts[chunk] + 8) {
                support::lwo2bytes::setSize(cut, starts[chunk], uint32_t(length - starts[chunk] - 8));
                variants.push_back(cut);
            }
        }
        // Offset 12 counts as a boundary too: a FORM with no chunks in it is expected to read.
        bool atChunkBoundary = length >= 12 && std::binary_search(starts.begin(), starts.end(), length);
        for (size_t v = 0; v < variants.size(); ++v) {
            // With no spare room behind the data, reading past the cut leaves the buffer, where a
            // memory checker can notice it.
            std::vector<uint8_t> exact(variants[v]);  // a buffer of exactly this size
            Populated populated;
            uint32_t object = kNone;
            ObjectFileError error;
            bool read = readLwo2(populated.scene, exact, "cut.lwo", object, error);
            // The third variant has no fixed outcome: it reads if the cut falls between whole
            // entries and fails inside one. For it only the agreement between the result and the
            // scene is checked below.
            if (v == 0 || (v == 1 && !atChunkBoundary)) {
                EXPECT_FALSE(read) << v;
            }
            if (v == 1 && atChunkBoundary) {
                EXPECT_TRUE(read) << error.message();
            }
            if (read) {
                EXPECT_EQ(object, 1u);
            } else {
                EXPECT_NE(error.status, ObjectFileStatus::Ok);
                populated.expectUnchanged();
            }
        }
    }
}

// Every input that cannot be opened says the system's reason; a folder is refused as one even
// where the system opens it.
TEST(Lwo2Read, MissingOrUnreadableFileIsAnInputErrorWithTheSystemsReason)
{
    const std::string folder = testing::TempDir();
    // A name of 304 characters, beyond the 255 that common file systems allow for one.
    const std::string longName = folder + "/" + std::string(300, 'n') + ".lwo";
    // the reason as the system gives it: errno's text, or on Windows its own message for its code
    struct Reason {
        int code;
        unsigned long windowsCode;
    };
    // The whole message expected for a path. The system's part is asked for at run time and not
    // written out, as its wording differs between platforms.
    auto because = [](const std::string &path, Reason reason) {
#ifdef _WIN32
        return path + ": cannot open the file: " + modeller::windowsReason(reason.windowsCode);
#else
        return path + ": cannot open the file: " + std::strerror(reason.code);
#endif
    };
    // Windows' codes: 2 the file is not there, 3 nor is its folder, 5 access denied
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"/nonexistent/none.lwo", {because("/nonexistent/none.lwo", {ENOENT, 3})}},
        {folder, {because(folder, {EISDIR, 5}), because(folder, {EACCES, 5})}},
        {longName, {because(longName, {ENAMETOOLONG, 2}), because(longName, {ENOENT, 2})}},
    };
    // Each path comes with the messages that are acceptable for it, since systems differ in the
    // code they report: a folder may give EISDIR or EACCES, a name too long ENAMETOOLONG or
    // ENOENT.
    for (const auto &[path, messages] : cases) {
        SCOPED_TRACE(path);
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        // Goes through the reader for files of any object format, so the path is opened before any
        // format can be recognised, and the failure is an IoError and not Unrecognised.
        EXPECT_FALSE(readObjectFile(scene, path, object, error));
        EXPECT_EQ(error.status, ObjectFileStatus::IoError);
        EXPECT_THAT(messages, testing::Contains(error.message()));
        EXPECT_EQ(scene.objectCount(), 0u);
    }
}

}  // namespace
