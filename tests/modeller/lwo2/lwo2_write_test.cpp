// Writing LWO2 files: round trips of scenes built here and of real files, the exact layout of a
// small file, what LWO2 cannot hold, and the temporary file that takes the target's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/object_file.h"
#include "modeller/formats/object_formats.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "support/lwo2_bytes.h"
#include "support/test_files.h"

namespace {

using namespace modeller;
namespace fs = std::filesystem;

// An id is four characters long, so the three-letter map type is spelled with a trailing space.
// Without the space it would not be the id that files hold.
const LWID FACE = lwid("FACE"), CURV = lwid("CURV"), PTCH = lwid("PTCH"), SUBD = lwid("SUBD"), MBAL = lwid("MBAL"),
           BONE = lwid("BONE"), SURF = lwid("SURF"), PART = lwid("PART"), COLR = lwid("COLR"), BNUP = lwid("BNUP"),
           SMGP = lwid("SMGP"), BNID = lwid("BNID"), PICK = lwid("PICK"), WGHT = lwid("WGHT"), TXUV = lwid("TXUV"),
           RGB = lwid("RGB "), RGBA = lwid("RGBA"), NORM = lwid("NORM"), APSL = lwid("APSL");

const char *kSamples = "/usr/share/assimp/models/LWO/LWO2";

// Two digits per byte with no separator, so texts are equal exactly when the bytes are: {9, 8, 7}
// gives "090807". The buffer needs room for the two digits and the terminating zero.
std::string hex(const std::vector<uint8_t> &bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes)
        std::snprintf(digits, sizeof digits, "%02x", byte), text += digits;
    return text;
}

// The %a form writes the float's binary value without rounding, so two values that differ in the
// last bit, or only in the sign of zero, give different text. A decimal form of few digits could
// hide such a loss.
std::string exact(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", double(value));
    return text;
}

// Everything an object holds, in an order that does not depend on how it was stored: layers with
// their points, polygons and tags by index in the layer, map values sorted, and, with
// fileRecords, what was kept from a file.
std::string describe(Scene &scene, uint32_t objectIndex, bool fileRecords)
{
    const Object &object = scene.object(objectIndex);
    std::string text;
    // Point and polygon indices run through the whole scene, so the tables are sized by the scene
    // and not by the object. They turn a scene index into a position within its layer, which stays
    // comparable between scenes that number their elements differently. In RichScene the second
    // layer's points are scene points 8 to 10 and are described as 0 to 2.
    std::vector<uint32_t> localPoint(scene.pointCount(), kNone), localPolygon(scene.polygonCount(), kNone);
    for (const Layer &layer : object.layers) {
        for (uint32_t i = 0; i < layer.points.size(); ++i)
            localPoint[indexValue(layer.points[i])] = i;
        for (uint32_t i = 0; i < layer.polygons.size(); ++i)
            localPolygon[indexValue(layer.polygons[i])] = i;
    }
    auto local = [&](PointIndex point) { return std::to_string(localPoint[indexValue(point)]); };
    const Lwo2Layout &layout = layoutOf(object);
    for (uint32_t l = 0; l < object.layers.size(); ++l) {
        const Layer &layer = object.layers[l];
        text += "layer " + std::to_string(layer.number) + " \"" + layer.name + "\" flags " +
                std::to_string(layer.flags) + " pivot " + exact(layer.pivot.x) + " " + exact(layer.pivot.y) + " " +
                exact(layer.pivot.z) + " parent " + std::to_string(layer.parent) + "\n";
        // These records come from reading a file. A scene built in code has no map lists until it
        // is written and read back, so comparing such a scene with its read copy must leave them
        // out.
        if (fileRecords) {
            text += " extra " + hex(layout.layer(l).extraHeader) + "\n";
            for (const LayerMapRecord &record : layout.layer(l).fileMaps) {
                text += " listed " + lwidText(record.chunk) + " " + lwidText(record.type) + " \"" + record.name +
                        "\" " + (record.firstOptions() ? hex(*record.firstOptions()) : "-") + "\n";
                for (const LayerMapRecord::LaterPart &part : record.laterParts())
                    text += "  from point " + std::to_string(part.firstPoint) + " " + hex(part.options) + "\n";
            }
        }
        for (PointIndex point : layer.points) {
            const Vec3f &p = scene.point(point).position;
            text += " point " + exact(p.x) + " " + exact(p.y) + " " + exact(p.z) + "\n";
        }
        for (PolygonIndex polygon : layer.polygons) {
            const PolygonData &data = scene.polygon(polygon);
            text += " polygon " + lwidText(data.type) + " flags " + std::to_string(data.flags) + " corners";
            for (uint32_t c = 0; c < data.cornerCount; ++c)
                text += " " + local(scene.cornerPoint(polygon, c));
            std::vector<std::string> tags;
            // Columns stand in the order their types were first used, which may differ between two
            // scenes, so the tags of a polygon are sorted before they are added to the text. The
            // sign "#" or "=" keeps a numeric tag apart from a text tag that reads the same.
            for (const TagColumn &column : scene.tagColumns())
                if (const char *value = scene.tagText(polygon, column.type))
                    tags.push_back(lwidText(column.type) + (column.numeric ? "#" : "=") + value);
            std::sort(tags.begin(), tags.end());
            for (const std::string &tag : tags)
                text += " " + tag;
            text += "\n";
        }
    }
    std::vector<std::string> maps;
    for (const VMap &map : object.vmaps) {
        std::vector<std::string> values;
        // The loop runs over the map's dimension, so for dimension 0 the pointer is never followed
        // and the entry shows only which element is marked. A null value would therefore do no
        // harm there.
        auto numbers = [&](const float *value) {
            std::string list;
            for (int d = 0; d < map.dimension; ++d)
                list += " " + exact(value[d]);
            return list;
        };
        map.points().forEach([&](uint32_t element, const float *value) {
            const PointIndex point{element};
            values.push_back("  layer " + std::to_string(scene.point(point).layer) + " point " + local(point) + ":" +
                             numbers(value));
        });
        // Corner values and values off the corners both go through here and come out in one form,
        // by layer, point and polygon. A value that is stored one way in one scene and the other
        // way in the next still gives the same line.
        auto cornerValue = [&](PointIndex point, PolygonIndex polygon, const float *value) {
            values.push_back("  layer " + std::to_string(scene.point(point).layer) + " point " + local(point) +
                             " polygon " + std::to_string(localPolygon[indexValue(polygon)]) + ":" + numbers(value));
        };
        // The map hands out scene-wide corner numbers, which mean nothing in another scene. Each
        // is resolved to the point and the polygon it joins before it is described.
        map.corners().forEach([&](uint32_t corner, const float *value) {
            cornerValue(scene.pointIndex(scene.cornerHandle(CornerIndex{corner})),
                        scene.cornerPolygon(CornerIndex{corner}), value);
        });
        for (size_t i = 0; i < map.offCornerValueCount(); ++i) {
            const VMap::OffCornerValue value = map.offCornerValue(i);
            cornerValue(value.point, value.polygon, value.value);
        }
        // The stores hand out values in an order of their own, so the lines are sorted. The order
        // is that of text, where "point 10" precedes "point 2"; that is enough, since both sides
        // of a comparison are sorted alike.
        std::sort(values.begin(), values.end());
        std::string entry =
            "map " + lwidText(map.type) + " \"" + map.name + "\" dim " + std::to_string(map.dimension) + "\n";
        for (const std::string &value : values)
            entry += value + "\n";
        maps.push_back(entry);
    }
    std::sort(maps.begin(), maps.end());
    for (const std::string &map : maps)
        text += map;
    // Unlike tags and maps, the texts are not sorted: two objects match only if their text tables
    // have the same entries in the same order.
    text += "texts";
    for (const std::string &tagText : object.texts)
        text += " \"" + tagText + "\"";
    text += "\n";
    if (fileRecords)
        for (const KeptChunk &chunk : layout.keptChunks)
            text += "kept " + lwidText(chunk.id) + " after " + std::to_string(chunk.layersBefore) +
                    " layers: " + hex(chunk.body) + "\n";
    return text;
}

std::vector<uint8_t> write(const Scene &scene, uint32_t object)
{
    std::vector<uint8_t> bytes;
    ObjectFileError error;
    // A failure is reported but does not stop the caller, which goes on with whatever bytes there
    // are. The error's message is added to the report because the test itself never sees the error
    // object.
    EXPECT_TRUE(writeObject(scene, object, bytes, error)) << error.message();
    return bytes;
}

uint32_t read(Scene &scene, const std::vector<uint8_t> &bytes)
{
    // Starts as kNone so that callers can tell a failed read from an object index. They assert on
    // it before using the index, since the expectation below does not end the test.
    uint32_t object = kNone;
    ObjectFileError error;
    EXPECT_TRUE(readLwo2(scene, bytes, "written.lwo", object, error)) << error.message();
    return object;
}

std::vector<uint8_t> fileBytes(const std::string &path)
{
    // Binary mode keeps line ends as they are. A file that cannot be opened gives an empty vector
    // and no error, so a wrong path shows up as a difference in contents.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads what was written, writes it again and reads that: the two reads hold the same, kept
// chunks included, and the second file is the first byte for byte.
void expectStableRoundTrip(const std::vector<uint8_t> &first)
{
    // Two separate scenes, so the second read cannot lean on elements or columns left by the first
    // one.
    Scene once, twice;
    uint32_t a = read(once, first);
    // An assertion that fails here leaves only this helper. The test that called it carries on,
    // which is why each caller has its call as the last step of the test or of a loop pass.
    ASSERT_NE(a, kNone);
    std::vector<uint8_t> second = write(once, a);
    uint32_t b = read(twice, second);
    ASSERT_NE(b, kNone);
    EXPECT_EQ(describe(once, a, true), describe(twice, b, true));
    // Compared inside EXPECT_TRUE so that a mismatch reports one false condition and not two whole
    // files as lists of bytes.
    EXPECT_TRUE(first == second);
}

// A scene with every polygon type and flag bits, text and numeric tags, maps of dimension 0 to 4,
// a per-polygon map without per-point values, three layers with parents, several runs of polygon
// types in one layer, and kept chunks of odd size in three places.
struct RichScene {
    Scene scene;
    // Members are initialised in the order they are declared, so the scene must stay above this
    // line, which already calls it.
    uint32_t object = scene.addObject("rich.lwo");

    RichScene()
    {
        // addLayer takes the layer's number and returns its index, and the two differ on purpose:
        // indices 0, 1 and 2 carry numbers 4, 1 and 7. Parents are given by number, so the 4 set
        // below means the layer at index 0 and the 1 means the layer at index 1.
        uint32_t root = scene.addLayer(object, 4);
        uint32_t child = scene.addLayer(object, 1);
        uint32_t empty = scene.addLayer(object, 7);
        Object &o = scene.object(object);
        o.layers[root].name = "body";
        o.layers[root].pivot = {0.5f, -1.25f, 3.0f};
        o.layers[child].parent = 4;
        o.layers[child].flags = 1;
        o.layers[child].name = "odd";
        o.layers[empty].parent = 1;
        layoutOf(o).layer(empty).extraHeader = {9, 8, 7};

        std::vector<PointIndex> p;
        // The heights i * i / 3 include values with no exact binary form, such as 4/3 for point 2,
        // and point 0 gets a z of minus zero. Both show up in describe() if any bit is lost on the
        // way.
        for (int i = 0; i < 8; ++i)
            p.push_back(scene.addPoint(object, root, {float(i), float(i * i) / 3, -float(i)}));
        PointIndex q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = scene.addPoint(object, child, {1e-7f * float(i), 2, 3});

        // runs FACE, BONE, FACE, then one polygon of every other type
        PolygonIndex faces[2] = {polygon(root, FACE, {p[0], p[1], p[2], p[3]}),
                                 polygon(root, FACE, {p[3], p[2], p[4]})};
        // The bone stands between faces[1] and later, so faces of one type fall into two runs.
        // Joining them would change the order of polygons in the layer, which tags and corner
        // values refer to by index.
        PolygonIndex bone = polygon(root, BONE, {p[5], p[6]});
        PolygonIndex later = polygon(root, FACE, {p[6], p[7], p[0]});
        polygon(root, CURV, {p[1], p[2], p[3]}, 3);
        // 63 sets all six flag bits and is the largest value accepted; the refusal test shows 64
        // being turned down. The value 32 on the child's face sets the top bit alone.
        polygon(root, PTCH, {p[4], p[5], p[6], p[7]}, 63);
        polygon(root, SUBD, {p[0], p[2], p[4]});
        polygon(root, MBAL, {p[7]});
        PolygonIndex childFace = polygon(child, FACE, {q[0], q[1], q[2]}, 32);

        scene.setTagText(faces[0], SURF, "Skin");
        scene.setTagText(faces[1], SURF, "Skin");
        scene.setTagText(later, SURF, "Cloth");
        scene.setTagText(childFace, SURF, "Skin");
        scene.setTagText(faces[0], PART, "Head");
        scene.setTagText(faces[1], COLR, "DkBlu");
        scene.setTagText(bone, BNUP, "0.00000000 1.00000000 0.00000000");
        // Made numeric before any value is set, so the numbers stand for themselves. In a text
        // column the same call takes the number as a reference to a text, as the refusal test does
        // with SURF and 5.
        scene.ensureTagColumn(SMGP, true);
        scene.ensureTagColumn(BNID, true);
        scene.ensureTagColumn(lwid("ZZZZ"), true);
        scene.setTagValue(faces[0], SMGP, 3);
        // 65535 is the largest number a tag can carry in the file; 65536 is refused.
        scene.setTagValue(later, SMGP, 65535);
        scene.setTagValue(bone, BNID, 12);
        // Zero is a value like any other here. The polygon must come back with a ZZZZ tag of 0 and
        // not without a tag.
        scene.setTagValue(childFace, lwid("ZZZZ"), 0);

        // The maps below take their numbers from different starts in this array, and each must
        // stay within its four entries. The furthest are v + 2 for a map of dimension 2, giving
        // 1/3 and 7, and v + 1 for dimension 3, giving -0.5, 1/3 and 7.
        float v[4] = {0.25f, -0.5f, 1.0f / 3, 7.0f};
        VMap &pick = scene.addVMap(object, PICK, "Chosen", 0);
        pick.setPointValue(scene, p[1], v);
        pick.setPointValue(scene, q[2], v);
        scene.addVMap(object, WGHT, "Weight", 1).setPointValue(scene, p[3], v);
        VMap &uv = scene.addVMap(object, TXUV, "UV", 2);
        for (PointIndex point : p)
            uv.setPointValue(scene, point, v);
        // Point 3 already has a value from the loop above. This one applies to it only as a corner
        // of faces[1], so the file must carry both and the reader must keep them apart.
        uv.setCornerValue(scene, p[3], faces[1], v + 1);
        uv.setCornerValue(scene, p[0], later, v + 2);
        VMap &colour = scene.addVMap(object, RGB, "Colour", 3);
        colour.setPointValue(scene, q[0], v);
        colour.setCornerValue(scene, q[1], childFace, v + 1);
        scene.addVMap(object, RGBA, "Paint", 4).setPointValue(scene, p[7], v);
        VMap &normals = scene.addVMap(object, NORM, "Normals", 3);  // per polygon only
        normals.setCornerValue(scene, p[2], faces[0], v);
        normals.setCornerValue(scene, p[5], bone, v + 1);
        scene.addVMap(object, APSL, "Unused", 1);  // no values at all

        // The last number says how many layers come before the chunk, so the three stand before
        // the first layer, after the second and after the last. The bodies of 3 and 5 bytes need a
        // pad byte in the file that must not come back as part of the body.
        layoutOf(o).keptChunks = {{lwid("DESC"), {'h', 'i', 0}, 0},
                                  {lwid("ZQ01"), {1, 2, 3, 4, 5}, 2},
                                  {SURF, {'S', 'k', 'i', 'n', 0, 0, 0, 0}, 3}};
    }

    PolygonIndex polygon(uint32_t layer, LWID type, std::initializer_list<PointIndex> corners, uint16_t flags = 0)
    {
        return scene.addPolygon(object, layer, type, std::vector<PointIndex>(corners), flags);
    }
};

TEST(Lwo2Write, SceneBuiltInCodeReadsBackTheSame)
{
    RichScene rich;
    std::vector<uint8_t> bytes = write(rich.scene, rich.object);
    Scene scene;
    uint32_t object = read(scene, bytes);
    ASSERT_NE(object, kNone);
    // Described after the write, and without file records, because the copy has gained map lists
    // from the file that the built scene lacks. The kept chunks are left out by that too, so they
    // are compared one by one below.
    std::string expected = describe(rich.scene, rich.object, false);
    EXPECT_EQ(describe(scene, object, false), expected);
    const std::vector<KeptChunk> &back = layoutOf(scene.object(object)).keptChunks;
    const std::vector<KeptChunk> &built = layoutOf(rich.scene.object(rich.object)).keptChunks;
    // Must hold before the loop, which indexes both lists up to 3.
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].id, built[i].id);
        EXPECT_EQ(back[i].body, built[i].body);
        EXPECT_EQ(back[i].layersBefore, built[i].layersBefore);
    }
    expectStableRoundTrip(bytes);
}

TEST(Lwo2Write, GridPastTheShortIndexForm)
{
    // 300 x 300 points and 299 x 299 quads: point and polygon indices need the 4-byte form; the
    // values sit on the first and the last elements and every 1000th between
    Scene grid;
    uint32_t object = grid.addObject("grid.lwo");
    uint32_t layer = grid.addLayer(object, 0);
    const uint32_t side = 300, last = side * side - 1;
    VMap &weight = grid.addVMap(object, WGHT, "Weight", 1);
    VMap &uv = grid.addVMap(object, TXUV, "UV", 2);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // The scene has no other points, so the point at column x and row y gets index y * 300
            // + x. The quads below compute their corners from this rule and do not look them up.
            PointIndex point = grid.addPoint(object, layer, {float(x), float(y), 0});
            float value = float(x * y);
            if (indexValue(point) % 1000 == 0 || indexValue(point) == last) weight.setPointValue(grid, point, &value);
        }
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            PointIndex corner{y * side + x};
            PolygonIndex face = grid.addPolygon(
                object, layer, FACE, std::vector<PointIndex>{corner, corner + 1, corner + side + 1, corner + side});
            // The value is the quad's own column and row and is set on its third corner, the one
            // at column x + 1 and row y + 1.
            float at[2] = {float(x), float(y)};
            // The second condition picks the last quad: at x = y = 298 the first corner is 298 *
            // 300 + 298 = 89698, and adding 301 gives 89999, the last point. Its index, 89400, is
            // no multiple of 1000, so the first condition would miss it.
            if (indexValue(face) % 1000 == 0 || indexValue(corner) + side + 1 == last) {
                grid.setTagText(face, SURF, (x + y) % 2 ? "Dark" : "Light");
                uv.setCornerValue(grid, corner + side + 1, face, at);
            }
        }
    std::vector<uint8_t> bytes = write(grid, object);
    Scene scene;
    uint32_t back = read(scene, bytes);
    ASSERT_NE(back, kNone);
    ASSERT_EQ(scene.pointCount(), grid.pointCount());
    ASSERT_EQ(scene.polygonCount(), grid.polygonCount());

    // the last elements, reached through long indices only
    PolygonIndex polygon{scene.polygonCount() - 1};
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(scene.point(scene.cornerPoint(polygon, c)).position,
                  grid.point(grid.cornerPoint(polygon, c)).position);
    // The last quad has x + y = 596, which is even, so it was tagged "Light".
    EXPECT_STREQ(scene.tagText(polygon, SURF), "Light");
    const float *corner = scene.findVMap(back, TXUV, "UV")->cornerValue(scene, PointIndex{last}, polygon);
    ASSERT_NE(corner, nullptr);
    // The u written for the last quad is its column, 298, which is side - 2 because there is one
    // quad fewer than points in a row.
    EXPECT_EQ(corner[0], float(side - 2));
    const float *value = scene.findVMap(back, WGHT, "Weight")->pointValue(PointIndex{last});
    ASSERT_NE(value, nullptr);
    // The last point is at column and row 299, so its weight is 299 * 299 = 89401.
    EXPECT_EQ(*value, float((side - 1) * (side - 1)));
    EXPECT_EQ(write(scene, back), bytes);
}

// Two objects hold the same values of every map and tag at each layer's points, corners and
// polygons, and the same off-corner value at one place: compared directly, where describe() would
// take long on many elements. Tags are compared as text.
void expectSameValues(Scene &a, uint32_t objectA, Scene &b, uint32_t objectB, PointIndex offPoint,
                      PolygonIndex offPolygon)
{
    const Object &first = a.object(objectA), &second = b.object(objectB);
    ASSERT_EQ(first.layers.size(), second.layers.size());
    ASSERT_EQ(first.vmaps.size(), second.vmaps.size());
    // Differences are counted and only the first is kept by name. With tens of thousands of
    // elements an expectation for each one would bury the report when something common to all of
    // them is wrong.
    size_t differences = 0;
    std::string firstDifference;
    auto check = [&](bool same, const std::string &where) {
        if (!same && differences++ == 0) firstDifference = where;
    };
    // A missing value equals only another missing value. The null checks come first because
    // std::equal would follow both pointers, and a hole must not pass for a zero.
    auto sameValues = [](const float *x, const float *y, int dimension) {
        return x == nullptr ? y == nullptr : y != nullptr && std::equal(x, x + dimension, y);
    };
    for (const VMap &map : first.vmaps) {
        // The counterpart is looked up by type and name, so the order of maps in the two objects
        // does not matter here.
        const VMap *other = b.findVMap(objectB, map.type, map.name);
        ASSERT_NE(other, nullptr) << map.name;
        check(map.pointValueCount() == other->pointValueCount() && map.cornerValueCount() == other->cornerValueCount(),
              map.name + " counts");
        for (size_t l = 0; l < first.layers.size(); ++l) {
            const Layer &x = first.layers[l], &y = second.layers[l];
            // The loops below walk the first object's lists and use the same positions in the
            // second, so the sizes have to agree before either is indexed.
            ASSERT_EQ(x.points.size(), y.points.size());
            ASSERT_EQ(x.polygons.size(), y.polygons.size());
            for (size_t i = 0; i < x.points.size(); ++i)
                check(sameValues(map.pointValue(x.points[i]), other->pointValue(y.points[i]), map.dimension),
                      map.name + " point " + std::to_string(i));
            for (size_t i = 0; i < x.polygons.size(); ++i)
                for (uint32_t c = 0; c < a.polygon(x.polygons[i]).cornerCount; ++c)
                    check(sameValues(map.cornerValue(a, a.cornerPoint(x.polygons[i], c), x.polygons[i]),
                                     other->cornerValue(b, b.cornerPoint(y.polygons[i], c), y.polygons[i]),
                                     map.dimension),
                          map.name + " polygon " + std::to_string(i) + " corner " + std::to_string(c));
        }
    }
    // the first layer is the first of both scenes, so its elements have the same indices in both
    const VMap *normals = b.findVMap(objectB, NORM, "Normals");
    // This pair is not reached by the loops above, since they visit only the points that are
    // corners of each polygon.
    check(sameValues(a.findVMap(objectA, NORM, "Normals")->cornerValue(a, offPoint, offPolygon),
                     normals->cornerValue(b, offPoint, offPolygon), 3),
          "the value off the corners");
    for (size_t l = 0; l < first.layers.size(); ++l)
        for (size_t i = 0; i < first.layers[l].polygons.size(); ++i)
            for (const TagColumn &column : a.tagColumns()) {
                // tagText gives null for a polygon without the tag, so absence is compared as well
                // as content, and strcmp is called only when both texts exist.
                const char *x = a.tagText(first.layers[l].polygons[i], column.type),
                           *y = b.tagText(second.layers[l].polygons[i], column.type);
                check(x == nullptr ? y == nullptr : y != nullptr && std::strcmp(x, y) == 0,
                      lwidText(column.type) + " polygon " + std::to_string(i));
            }
    EXPECT_EQ(differences, 0u) << "first at " << firstDifference;
}

// Maps and tags stored densely, the way a read file holds them, on a layer and polygons past the
// short index form, with holes, a value off a polygon's corners, and a dimension past the common
// ones; and two layers whose points and polygons alternate in the scene, so that neither is one
// stretch of it.
TEST(Lwo2Write, DenseStoresPastTheShortIndexFormAndOnAlternatingLayers)
{
    Scene grid;
    uint32_t object = grid.addObject("dense.lwo");
    uint32_t big = grid.addLayer(object, 0);
    const uint32_t side = 258;  // 66564 points and 66049 quads: both above 0xFF00
    // As in the grid above, these are the first points of the scene, so their indices follow from
    // row and column and the quads can be built from them.
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            grid.addPoint(object, big, {float(x), float(y), float((x * y) % 5)});
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            PointIndex corner{y * side + x};
            grid.addPolygon(object, big, FACE,
                            std::vector<PointIndex>{corner, corner + 1, corner + side + 1, corner + side});
        }
    uint32_t left = grid.addLayer(object, 1), right = grid.addLayer(object, 2);
    // The inner loop switches layer at each step, so the points of the left layer get indices
    // 66564, 66566 and so on and those of the right the odd ones between. The polygons added next
    // alternate in the same way, from 66049 on.
    std::vector<PointIndex> ring[2];
    for (int i = 0; i < 12; ++i)
        for (int half = 0; half < 2; ++half)
            ring[half].push_back(grid.addPoint(object, half ? right : left, {float(i), float(half), 1}));
    for (int i = 0; i < 10; ++i)
        for (int half = 0; half < 2; ++half)
            grid.addPolygon(object, half ? right : left, FACE,
                            std::vector<PointIndex>{ring[half][i], ring[half][i + 1], ring[half][i + 2]});

    // values on every point and corner but for holes, and a numeric tag on every polygon
    grid.ensureTagColumn(SMGP, true);
    // These references are all used after further maps have been added, so addVMap has to leave
    // the maps already there in place.
    VMap &paint = grid.addVMap(object, RGB, "Paint", 3);
    VMap &weight = grid.addVMap(object, WGHT, "Weight", 1);
    VMap &uv = grid.addVMap(object, TXUV, "UV", 2);
    VMap &normals = grid.addVMap(object, NORM, "Normals", 3);
    VMap &wide = grid.addVMap(object, lwid("XTRA"), "Wide", 5);
    for (PointIndex point{0}; indexValue(point) < grid.pointCount(); ++point) {
        const float rgb[3] = {float(indexValue(point)), 0.5f, -1}, w = float(indexValue(point) % 9);
        paint.setPointValue(grid, point, rgb);
        // Points 3, 10, 17 and so on are left without a weight, while points 0, 9, 18 and so on
        // get a weight of 0. A writer or reader that treats zero as absent, or the reverse, fails
        // the comparison.
        if (indexValue(point) % 7 != 3) weight.setPointValue(grid, point, &w);
    }
    for (PolygonIndex polygon{0}; indexValue(polygon) < grid.polygonCount(); ++polygon) {
        for (uint32_t c = 0; c < grid.polygon(polygon).cornerCount; ++c) {
            PointIndex point = grid.cornerPoint(polygon, c);
            // The polygon, corner and point numbers are part of the value, so a value that lands
            // on the wrong element is noticed. Each map takes as many of the five numbers as its
            // dimension: UV the first two, the normals three, the wide map all.
            const float value[5] = {float(indexValue(polygon)), float(c), 0.25f, -2, float(indexValue(point))};
            // The holes move from quad to quad: polygon 0 lacks corner 0, polygon 2 lacks corner
            // 3, and polygon 1 lacks none, as its hole would be at a fifth corner.
            if ((indexValue(polygon) + c) % 5 != 0) uv.setCornerValue(grid, point, polygon, value);
            normals.setCornerValue(grid, point, polygon, value);
            wide.setCornerValue(grid, point, polygon, value);
        }
        // Polygons 1, 4, 7 and so on have no surface, so the tag column has holes as well.
        if (indexValue(polygon) % 3 != 1) grid.setTagText(polygon, SURF, indexValue(polygon) % 2 ? "Dark" : "Light");
        // There are 66069 polygons and a tag holds at most 65535, so the number wraps: polygon
        // 65536 gets 0. Without this the writer would refuse the scene.
        grid.setTagValue(polygon, SMGP, indexValue(polygon) % 65536);
    }
    const float off[3] = {9, 8, 7};
    // Polygon 1032 is the quad at row 4, column 4, since a row has 257 quads. Its first corner is
    // point 4 * 258 + 4 = 1036, and two rows further is point 1552, which is none of its corners
    // 1036, 1037, 1295 and 1294.
    const PolygonIndex offPolygon{side * 4};
    const PointIndex offPoint = grid.cornerPoint(offPolygon, 0) + 2 * side;
    normals.setCornerValue(grid, offPoint, offPolygon, off);
    // Guards what the test is for. If the stores no longer became dense with this many values, the
    // round trip would still pass but would exercise other code. Paint and Weight have values on
    // points only and the others on corners only, hence the choice of either store.
    for (const VMap *map : {&paint, &weight, &uv, &normals, &wide})
        ASSERT_TRUE(map->points().isDense() || map->corners().isDense()) << map->name;
    ASSERT_TRUE(grid.tagColumn(SURF)->values.isDense());

    std::vector<uint8_t> bytes = write(grid, object);
    Scene scene;
    uint32_t back = read(scene, bytes);
    ASSERT_NE(back, kNone);
    expectSameValues(grid, object, scene, back, offPoint, offPolygon);
    EXPECT_EQ(write(scene, back), bytes);
}

// The whole file of a small object, byte for byte.
TEST(Lwo2Write, SmallObjectHasTheExactLayout)
{
    Scene scene;
    uint32_t object = scene.addObject("small.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    // Two letters and the closing zero make three bytes, so the name takes a fourth as padding.
    // LAYR is then 20 bytes: 2 for the number, 2 for the flags, 12 for the pivot and 4 for the
    // name.
    scene.object(object).layers[layer].name = "ab";
    PointIndex a = scene.addPoint(object, layer, {0, 0, 0});
    PointIndex b = scene.addPoint(object, layer, {1, 0, 0});
    // The negative z gives the box a lower corner of (0, 0, -1) and an upper one of (1, 1, 0), so
    // the two corners of BBOX cannot be swapped unnoticed.
    PointIndex c = scene.addPoint(object, layer, {0, 1, -1});
    PolygonIndex face = scene.addPolygon(object, layer, FACE, std::vector<PointIndex>{a, b, c});
    scene.setTagText(face, SURF, "Default");
    float weight = 1;
    scene.addVMap(object, WGHT, "W", 1).setPointValue(scene, b, &weight);

    // The FORM size of 182 counts everything after the first 8 bytes: 4 for the form type, then,
    // each with its 8-byte header, TAGS 16, LAYR 28, PNTS 44, BBOX 32, VMAP 22, POLS 20 and PTAG
    // 16. A change to any chunk's length has to be made here as well as in that chunk's own size.
    static const uint8_t expected[] = {
        'F',  'O',  'R',  'M',  0,   0,   0,    182,  'L', 'W', 'O',  '2',  'T', 'A', 'G', 'S', 0,    0,    0,
        8,    'D',  'e',  'f',  'a', 'u', 'l',  't',  0,   'L', 'A',  'Y',  'R', 0,   0,   0,   20,   0,    0,
        0,    0,    0,    0,    0,   0,   0,    0,    0,   0,   0,    0,    0,   0,   'a', 'b', 0,    0,    'P',
        'N',  'T',  'S',  0,    0,   0,   36,   0,    0,   0,   0,    0,    0,   0,   0,   0,   0,    0,    0,
        0x3F, 0x80, 0,    0,    0,   0,   0,    0,    0,   0,   0,    0,    0,   0,   0,   0,   0x3F, 0x80, 0,
        0,    0xBF, 0x80, 0,    0,   'B', 'B',  'O',  'X', 0,   0,    0,    24,  0,   0,   0,   0,    0,    0,
        0,    0,    0xBF, 0x80, 0,   0,   0x3F, 0x80, 0,   0,   0x3F, 0x80, 0,   0,   0,   0,   0,    0,    'V',
        'M',  'A',  'P',  0,    0,   0,   14,   'W',  'G', 'H', 'T',  0,    1,   'W', 0,   0,   1,    0x3F, 0x80,
        0,    0,    'P',  'O',  'L', 'S', 0,    0,    0,   12,  'F',  'A',  'C', 'E', 0,   3,   0,    0,    0,
        1,    0,    2,    'P',  'T', 'A', 'G',  0,    0,   0,   8,    'S',  'U', 'R', 'F', 0,   0,    0,    0,
    };
    EXPECT_EQ(write(scene, object), std::vector<uint8_t>(std::begin(expected), std::end(expected)));
}

// The ids of a file's chunks in order, a layer's chunks after its LAYR.
std::string chunkIds(const std::vector<uint8_t> &bytes)
{
    std::string ids;
    // Only the ids are joined, with one space between them, so a test can state the order of
    // chunks without fixing their contents.
    for (const support::lwo2bytes::ChunkView &chunk : support::lwo2bytes::chunks(bytes))
        ids += (ids.empty() ? "" : " ") + chunk.idText();
    return ids;
}

// A map without values is written once: where a layer lists it, else as an empty VMAP on the
// first layer.
TEST(Lwo2Write, EmptyMapIsWrittenOnce)
{
    struct Case {
        LWID listed;  // the chunk that lists the map, or 0
        // An index into the layers, used only when the map is listed. In this test it equals the
        // layer's number, as the layers are numbered 0 and 1.
        uint32_t onLayer;
        const char *ids;
    } cases[] = {
        {0, 0, "LAYR PNTS BBOX VMAP POLS LAYR PNTS BBOX POLS"},
        {lwid("VMAD"), 0, "LAYR PNTS BBOX POLS VMAD LAYR PNTS BBOX POLS"},
        {lwid("VMAP"), 1, "LAYR PNTS BBOX POLS LAYR PNTS BBOX VMAP POLS"},
        {lwid("VMAD"), 1, "LAYR PNTS BBOX POLS LAYR PNTS BBOX POLS VMAD"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE((test.listed ? lwidText(test.listed) : "not listed") + " on layer " +
                     std::to_string(test.onLayer));
        Scene scene;
        uint32_t object = scene.addObject("empty-map.lwo");
        for (int number : {0, 1}) {
            uint32_t layer = scene.addLayer(object, number);
            PointIndex a = scene.addPoint(object, layer, {0, 0, 0}), b = scene.addPoint(object, layer, {1, 0, 0});
            scene.addPolygon(object, layer, FACE, std::vector<PointIndex>{a, b});
        }
        scene.addVMap(object, TXUV, "UV", 2);
        // Puts in place the record that reading a file would leave: the kind of chunk that held
        // the map and the layer it was found on. The writer has to follow it, so a map listed as
        // VMAD comes after POLS and one listed as VMAP before it.
        if (test.listed)
            layoutOf(scene.object(object)).layer(test.onLayer).fileMaps.push_back({test.listed, TXUV, "UV"});
        std::vector<uint8_t> bytes = write(scene, object);
        EXPECT_EQ(chunkIds(bytes), test.ids);
        expectStableRoundTrip(bytes);
    }
}

// What an edit adds (here a tag type and a map, seen first in the span before the one that holds
// them with the types and maps that were there) keeps its place when the file is read back, so
// that writing that again gives the same bytes.
TEST(Lwo2Write, AddedTagTypesAndMapsKeepTheirPlaceWhenReadBack)
{
    Scene scene;
    uint32_t object = scene.addObject("added.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    PointIndex a = scene.addPoint(object, layer, {0, 0, 0}), b = scene.addPoint(object, layer, {1, 0, 0});
    PolygonIndex face = scene.addPolygon(object, layer, FACE, std::vector<PointIndex>{a, b});
    PolygonIndex bone = scene.addPolygon(object, layer, BONE, std::vector<PointIndex>{a, b});
    // SURF is used first, so its column precedes COLR, yet the first span, the one with the face,
    // has only a COLR tag. A reader taking the types as they appear meets COLR first and could
    // turn the order round in the next write.
    scene.setTagText(bone, SURF, "Skin");
    scene.setTagText(face, COLR, "Red");
    scene.setTagText(bone, COLR, "Red");
    float uv[2] = {0.5f, 0.25f};
    // The same trap for maps: First is made before Added but has a value only on the bone, while
    // Added has one on the face too and so appears earlier in the file.
    VMap &first = scene.addVMap(object, TXUV, "First", 2);
    VMap &added = scene.addVMap(object, TXUV, "Added", 2);
    first.setCornerValue(scene, a, bone, uv);
    added.setCornerValue(scene, a, face, uv);
    added.setCornerValue(scene, b, bone, uv);
    std::vector<uint8_t> bytes = write(scene, object);
    // The face's span has one PTAG and one VMAD, for COLR and Added. The bone's span has two of
    // each, for both tag types and both maps.
    EXPECT_EQ(chunkIds(bytes), "TAGS LAYR PNTS BBOX POLS PTAG VMAD POLS PTAG PTAG VMAD VMAD");
    expectStableRoundTrip(bytes);
}

// A map of dimension 0 marks points; marks on many points, stored densely, are written and read back.
TEST(Lwo2Write, MarksOfAMapOfNoDimensionOnManyPoints)
{
    Scene scene;
    uint32_t made = scene.addObject("marks.lwo");
    uint32_t layer = scene.addLayer(made, 0);
    VMap &pick = scene.addVMap(made, PICK, "Chosen", 0);
    for (int i = 0; i < 200; ++i) {
        PointIndex point = scene.addPoint(made, layer, {float(i), 0, 0});
        // A map of dimension 0 has no numbers to copy, so null is passed. Every second point is
        // marked, which makes 100 of 200, with 198 the last one marked and 199 the last one not.
        if (i % 2 == 0) pick.setPointValue(scene, point, nullptr);
    }
    // The test is about the dense store, so it stops if the marks ended up in another one.
    ASSERT_TRUE(pick.points().isDense());
    std::vector<uint8_t> bytes = write(scene, made);
    Scene back;
    uint32_t object = read(back, bytes);
    ASSERT_NE(object, kNone);
    const VMap *marks = back.findVMap(object, PICK, "Chosen");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->pointValueCount(), 100u);
    // For a map without numbers the pointer says only whether the point is marked: not null for a
    // mark, null for none. It must not be followed.
    EXPECT_NE(marks->pointValue(back.object(object).layers[0].points[198]), nullptr);
    EXPECT_EQ(marks->pointValue(back.object(object).layers[0].points[199]), nullptr);
    expectStableRoundTrip(bytes);
}

std::vector<fs::path> sampleFiles()
{
    std::vector<fs::path> files;
    // The iterator throws when the folder does not exist, so callers check for the folder first.
    // One sample has no extension and is found by its whole name.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(kSamples))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".lwo" || entry.path().filename() == "formatDetection"))
            files.push_back(entry.path());
    // Directory order is not fixed, and sorting makes the files run in the same order each time.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Lwo2Write, SampleFilesReadWriteAndReadBack)
{
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << kSamples << " is absent (package assimp-testmodels)";
    // one file has its chunks in another writer's order and a wrong box; one has duplicate
    // per-polygon values of which only the last is kept
    const std::vector<std::string> rewritten = {"ModoExport_vertNormals.lwo", "concave_polygon.lwo"};
    std::vector<fs::path> files = sampleFiles();
    // An existing folder with no samples would otherwise let the test pass without having checked
    // a file.
    ASSERT_FALSE(files.empty());
    for (const fs::path &path : files) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> original = fileBytes(path.string());
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        ASSERT_TRUE(readLwo2(scene, original, path.string(), object, error)) << error.message();
        std::vector<uint8_t> bytes = write(scene, object);
        bool identical = std::find(rewritten.begin(), rewritten.end(), path.filename().string()) == rewritten.end();
        // This works both ways: a file not on the list must come back byte for byte, and a listed
        // one must differ. When the writer starts to reproduce a listed file, the test fails until
        // its name is removed.
        EXPECT_EQ(bytes == original, identical);
        Scene again;
        uint32_t back = read(again, bytes);
        ASSERT_NE(back, kNone);
        EXPECT_EQ(describe(again, back, true), describe(scene, object, true));
    }
}

// Vertices and faces as another reader imports them; raw mode counts corners and polygons.
struct ImportCounts {
    // -1 stands for a count that could not be had, whether the command did not start or its output
    // lacks the label. A real count is never negative.
    long vertices = -1, faces = -1;
    bool operator==(const ImportCounts &) const = default;
};

ImportCounts importCounts(const std::string &path)
{
    ImportCounts counts;
    // Error output is joined to the normal output, so all that the command prints goes through the
    // one pipe and is searched for the labels.
    std::string command = "assimp info '" + path + "' -r 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return counts;
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0. The output can be longer than the buffer, and a label may be
    // split between two reads, so the search waits until all of it is collected.
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    // The labels begin with a line break, so they match only at the start of a line and not inside
    // a longer label. strtol skips the spaces before the number and stops at the first character
    // that is no digit.
    auto number = [&](const char *label) {
        size_t at = output.find(label);
        return at == std::string::npos ? -1L : std::strtol(output.c_str() + at + std::strlen(label), nullptr, 10);
    };
    counts.vertices = number("\nVertices:");
    counts.faces = number("\nFaces:");
    return counts;
}

TEST(Lwo2Write, WrittenFilesImportElsewhereWithTheSameCounts)
{
    if (std::system("command -v assimp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "assimp is not installed (package assimp-utils)";
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    fs::path folder = fs::temp_directory_path() / ("lwo2_import_" + std::to_string(getpid()));
    fs::create_directories(folder);

    // the two samples that are not rewritten byte for byte
    std::vector<std::pair<std::string, std::string>> pairs;
    // Without the samples the list of pairs stays empty, and the test still checks the scene built
    // below.
    if (fs::is_directory(kSamples))
        for (const char *name : {"ModoExport_vertNormals.lwo", "concave_polygon.lwo"}) {
            Scene scene;
            uint32_t object;
            ObjectFileError error;
            std::string original = std::string(kSamples) + "/" + name;
            ASSERT_TRUE(readObjectFile(scene, original, object, error)) << error.message();
            std::string copy = (folder / name).string(), notWritten;
            ASSERT_TRUE(engine::writeObjectFile(scene, object, copy, notWritten)) << notWritten;
            pairs.emplace_back(original, copy);
        }

    // a scene of our own without skelegons, whose corners and polygons we count ourselves
    Scene faces;
    uint32_t object = faces.addObject("faces.lwo");
    uint32_t layer = faces.addLayer(object, 0);
    uint32_t corners = 0;
    for (int i = 0; i < 6; ++i)
        faces.addPoint(object, layer, {float(i), float(i % 2), 0});
    // Four polygons start at points 0 to 3. Those starting at 0 and 2 get a fourth corner, points
    // 3 and 5, so the corners add up to 4 + 3 + 4 + 3 = 14. Mixed sizes keep the corner count from
    // being a plain multiple of the polygon count.
    for (uint32_t first = 0; first + 3 <= 6; ++first) {
        std::vector<PointIndex> polygon{PointIndex{first}, PointIndex{first + 1}, PointIndex{first + 2}};
        if (first % 2 == 0) polygon.push_back(PointIndex{(first + 3) % 6});
        faces.addPolygon(object, layer, FACE, polygon);
        corners += static_cast<uint32_t>(polygon.size());
    }
    faces.setTagText(PolygonIndex{0}, SURF, "Default");
    std::string ours = (folder / "faces.lwo").string(), notWritten;
    ASSERT_TRUE(engine::writeObjectFile(faces, object, ours, notWritten)) << notWritten;

    for (auto &[original, copy] : pairs) {
        SCOPED_TRACE(copy);
        ImportCounts expected = importCounts(original);
        // Needed because two failed imports would give equal counts of -1 and pass the comparison
        // after it.
        EXPECT_GT(expected.faces, 0);
        EXPECT_EQ(importCounts(copy), expected);
    }
    ImportCounts counts = importCounts(ours);
    EXPECT_EQ(counts.vertices, long(corners));
    EXPECT_EQ(counts.faces, long(faces.polygonCount()));
    fs::remove_all(folder);
}

// What LWO2 cannot hold is refused with a clear error and no bytes.
TEST(Lwo2Write, RefusesWhatTheFormatCannotHold)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // all they need as arguments. Each one adds a single thing the writer has to refuse.
        void (*build)(Scene &scene, uint32_t object, uint32_t layer);
        const char *what;
    };
    const Case cases[] = {
        {"1024 corners",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             // One corner too many: the count has ten bits, which end at 1023, and shares its two
             // bytes with the six flag bits.
             std::vector<PointIndex> corners;
             for (int i = 0; i < 1024; ++i)
                 corners.push_back(scene.addPoint(object, layer, {float(i), 0, 0}));
             scene.addPolygon(object, layer, FACE, corners);
         },
         "1024 corners; LWO2 holds at most 1023"},
        {"seven flag bits",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             PointIndex point = scene.addPoint(object, layer, {});
             scene.addPolygon(object, layer, CURV, std::vector<PointIndex>{point}, 64);
         },
         "flags 64"},
        {"65536 tag texts",
         [](Scene &scene, uint32_t object, uint32_t) {
             // Counts from 0 to 65535 inclusive, which makes 65536 different texts, one above the
             // limit. No polygon uses them, so the table's size alone has to be refused.
             for (int i = 0; i <= 65535; ++i)
                 scene.object(object).internText("t" + std::to_string(i));
         },
         "65536 tag texts; LWO2 holds at most 65535"},
        {"numeric tag above 65535",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             PointIndex point = scene.addPoint(object, layer, {});
             PolygonIndex polygon = scene.addPolygon(object, layer, FACE, std::vector<PointIndex>{point});
             scene.ensureTagColumn(SMGP, true);
             scene.setTagValue(polygon, SMGP, 65536);
         },
         "SMGP tag 65536"},
        {"corner in another layer",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             PointIndex point = scene.addPoint(object, layer, {});
             uint32_t other = scene.addLayer(object, 1);
             scene.addPolygon(object, other, FACE, std::vector<PointIndex>{point});
         },
         "corner outside its layer"},
        {"layer number past U2", [](Scene &scene, uint32_t object, uint32_t) { scene.addLayer(object, 70000); },
         "layer number 70000"},
        {"parent number past U2",
         [](Scene &scene, uint32_t object, uint32_t layer) { scene.object(object).layers[layer].parent = 70000; },
         "parent layer number 70000"},
        {"value on another object's point",
         [](Scene &scene, uint32_t object, uint32_t) {
             // The map belongs to the first object and the point to the second. Points are
             // numbered through the scene, so the map accepts the value and it is the writer that
             // has to notice.
             uint32_t other = scene.addObject("other.lwo");
             PointIndex point = scene.addPoint(other, scene.addLayer(other, 0), {});
             float weight = 1;
             scene.addVMap(object, WGHT, "W", 1).setPointValue(scene, point, &weight);
         },
         "has a value on a point of another object"},
        {"per-polygon value across layers",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             PointIndex point = scene.addPoint(object, layer, {});
             uint32_t other = scene.addLayer(object, 1);
             // The polygon gets a point of its own layer as its corner, so it is valid by itself.
             // Only the value set below joins it to a point of the other layer.
             PolygonIndex polygon =
                 scene.addPolygon(object, other, FACE, std::vector<PointIndex>{scene.addPoint(object, other, {})});
             float uv[2] = {0, 0};
             scene.addVMap(object, TXUV, "UV", 2).setCornerValue(scene, point, polygon, uv);
         },
         "outside the polygon's layer"},
        {"text tag with no text",
         [](Scene &scene, uint32_t object, uint32_t layer) {
             PointIndex point = scene.addPoint(object, layer, {});
             PolygonIndex polygon = scene.addPolygon(object, layer, FACE, std::vector<PointIndex>{point});
             scene.ensureTagColumn(SURF, false);
             // No text was ever added to the object, so the number 5 in a text column refers to
             // nothing.
             scene.setTagValue(polygon, SURF, 5);
         },
         "tag with no text"},
        {"standard map type of another dimension",
         [](Scene &scene, uint32_t object, uint32_t) { scene.addVMap(object, TXUV, "UV", 3); },
         "map \"UV\" of type TXUV has dimension 3, not 2"},
        {"map dimension no reader takes",
         [](Scene &scene, uint32_t object, uint32_t) { scene.addVMap(object, lwid("XTRA"), "Many", 65); },
         "map \"Many\" of type XTRA has dimension 65; readers take at most 64"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        uint32_t object = scene.addObject("refused.lwo");
        // Each case starts from a fresh object with one empty layer numbered 0, so what it is
        // refused for can only come from its own build step.
        test.build(scene, object, scene.addLayer(object, 0));
        std::vector<uint8_t> bytes;
        ObjectFileError error;
        EXPECT_FALSE(writeObject(scene, object, bytes, error));
        EXPECT_EQ(error.status, ObjectFileStatus::Unwritable);
        // Looks for the telling part only, leaving the rest of the wording free. The message is
        // then checked to be that text behind the object's name.
        EXPECT_NE(error.what.find(test.what), std::string::npos) << error.what;
        EXPECT_EQ(error.message(), "refused.lwo: " + error.what);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(Lwo2Write, IndexEncodingSwitchesFormAndStopsAtTwentyFourBits)
{
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // A first byte of 0xFF marks the long form, so the short form ends at 0xFEFF. 0xFF00 is the
    // first value to take four bytes: the mark and then three bytes of value, 00 FF 00. Those
    // three bytes end at 0xFFFFFF.
    const Case cases[] = {
        {0, {0, 0}}, {0xFEFF, {0xFE, 0xFF}}, {0xFF00, {0xFF, 0x00, 0xFF, 0x00}}, {0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const Case &test : cases) {
        uint8_t bytes[4];
        // encodeVx returns how many bytes it filled, and only those are copied, so a wrong length
        // fails the comparison as a wrong byte does.
        std::vector<uint8_t> out(bytes, bytes + lwo2::encodeVx(test.value, bytes));
        EXPECT_EQ(out, test.bytes) << test.value;
        lwo2::Cursor cursor{out, 0, out.size()};
        uint32_t back = 0;
        EXPECT_TRUE(cursor.vx(back));
        EXPECT_EQ(back, test.value);
    }
    uint8_t bytes[4];
    // One above the largest 24-bit value. A return of 0 means that nothing can be written for it.
    EXPECT_EQ(lwo2::encodeVx(0x1000000, bytes), 0u);
}

class Lwo2WriteFile : public support::FolderTest {
protected:
    Lwo2WriteFile() : FolderTest("lwo2-write") {}
    // Names only, and sorted, so a test can compare the whole folder with a list and notice a
    // temporary file left behind.
    std::vector<std::string> folderFiles() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Lwo2WriteFile, OverwritesItsOwnInputCompletely)
{
    RichScene rich;
    std::string path = (folder / "object.lwo").string(), notWritten;
    ASSERT_TRUE(engine::writeObjectFile(rich.scene, rich.object, path, notWritten)) << notWritten;
    Scene scene;
    uint32_t object;
    ObjectFileError error;
    ASSERT_TRUE(readObjectFile(scene, path, object, error)) << error.message();
    // An edit between reading and writing, so the second write has to replace the file with
    // different contents and cannot pass by leaving the old ones.
    scene.setTagText(scene.object(object).layers[0].polygons[0], COLR, "Red");
    ASSERT_TRUE(engine::writeObjectFile(scene, object, path, notWritten)) << notWritten;

    // The target is the only file left, so the temporary one has taken its place.
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"object.lwo"});
    Scene again;
    uint32_t back;
    ASSERT_TRUE(readObjectFile(again, path, back, error)) << error.message();
    EXPECT_EQ(describe(again, back, true), describe(scene, object, true));
}

TEST_F(Lwo2WriteFile, FailureLeavesTheTargetAsItWas)
{
    std::string path = (folder / "kept.lwo").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the writer is called.
    std::ofstream(path) << "previous contents";
    Scene scene;
    uint32_t object = scene.addObject("x.lwo");
    // 0x10000 is 65536, one above what the two bytes of a layer number hold, so the refusal comes
    // from the writer and not from the file system.
    scene.addLayer(object, 0x10000);
    // what LWO2 cannot hold is the writer's to tell, named by the file
    std::string error;
    EXPECT_FALSE(engine::writeObjectFile(scene, object, path, error));
    EXPECT_EQ(error, path + ": layer number 65536 does not fit LWO2");
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"kept.lwo"});
    std::vector<uint8_t> contents = fileBytes(path);
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "previous contents");

    std::string missing = (folder / "no" / "such.lwo").string();
    // Makes the object writable again, so the only thing left to fail is the folder "no", which
    // does not exist.
    scene.object(object).layers[0].number = 0;
    // a file that cannot be made is the output's to tell, with the system's reason
    EXPECT_FALSE(engine::writeObjectFile(scene, object, missing, error));
    // rfind with position 0 tests for a prefix: it returns 0 only if the message starts with this
    // text. The system's reason after it varies and is not compared.
    EXPECT_EQ(error.rfind(missing + ": cannot create a file in its folder: ", 0), 0u) << error;
}

}  // namespace
