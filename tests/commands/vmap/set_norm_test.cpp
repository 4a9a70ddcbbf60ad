/*
 * Checks the Set_NORM command, which computes smooth normals for one foreground layer and stores
 * them per polygon corner in a NORM map. The tests build small meshes whose normals can be worked
 * out by hand, run the command with the map name "Normals", and compare each corner through
 * expectNormal() or expectNoValue(). Further tables cover how the layer and the current object are
 * found, and what is returned, reported and released when a step fails. Scene, answers and faults
 * live in the shared host, so each table case resets it before arranging its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::PanelAnswer;
using modeller::PointIndex;
using modeller::PolygonIndex;
using support::SceneBuilder;

// Expected values are kept in double and compared with the stored floats within a tolerance.
struct Normal {
    double x, y, z;
};

// The vector must not be zero, or the division gives NaN. Tests that expect a zero normal write
// {0, 0, 0} directly.
Normal unit(double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

// Returns null when the object has no such map, which the failure tests use as proof that nothing
// was created. The name has to match the answer queued by runSetNorm().
const modeller::VMap *normals(modeller::Host &host, uint32_t object = 0)
{
    return host.scene.findVMap(object, NORM, "Normals");
}

void expectNormal(modeller::Host &host, PointIndex point, PolygonIndex polygon, Normal expected)
{
    // The object is taken from the point, so the check also works in scenes with several objects.
    const modeller::VMap *map = normals(host, host.scene.point(point).object);
    ASSERT_NE(map, nullptr);
    const float *value = map->cornerValue(host.scene, point, polygon);
    // An ASSERT in a helper leaves only the helper, not the calling test. It is needed here
    // because the next lines read through the pointer.
    ASSERT_NE(value, nullptr) << "point " << indexValue(point) << " on polygon " << indexValue(polygon);
    EXPECT_NEAR(value[0], expected.x, 1e-6) << "point " << indexValue(point) << " on polygon " << indexValue(polygon);
    EXPECT_NEAR(value[1], expected.y, 1e-6) << "point " << indexValue(point) << " on polygon " << indexValue(polygon);
    EXPECT_NEAR(value[2], expected.z, 1e-6) << "point " << indexValue(point) << " on polygon " << indexValue(polygon);
}

void expectNoValue(modeller::Host &host, PointIndex point, PolygonIndex polygon)
{
    const modeller::VMap *map = normals(host, host.scene.point(point).object);
    // A map that was never created counts as having no value, so this passes when the command
    // stopped early.
    if (map) {
        EXPECT_EQ(map->cornerValue(host.scene, point, polygon), nullptr)
            << "point " << indexValue(point) << " on polygon " << indexValue(polygon);
    }
}

// The unit cube [0,1]^3 with outward faces, all selected: every corner's normal points away from
// the centre along the diagonal, (2p - 1) / sqrt(3).
void buildCube(modeller::Host &host)
{
    SceneBuilder scene(host);
    // The indices are the coordinates themselves: p[1][0][1] lies at (1, 0, 1).
    PointIndex p[2][2][2];
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z) p[x][y][z] = scene.point(float(x), float(y), float(z));
    // The corner order decides the direction. From corner 0, the edges to corners 1 and 3 are (1,
    // 0, 0) and (0, 1, 0), whose cross product is +z, outward for the side at z = 1. Each of the
    // other faces is wound outward in the same way.
    scene.face({p[0][0][1], p[1][0][1], p[1][1][1], p[0][1][1]}, true);
    scene.face({p[0][0][0], p[0][1][0], p[1][1][0], p[1][0][0]}, true);
    scene.face({p[1][0][0], p[1][1][0], p[1][1][1], p[1][0][1]}, true);
    scene.face({p[0][0][0], p[0][0][1], p[0][1][1], p[0][1][0]}, true);
    scene.face({p[0][1][0], p[0][1][1], p[1][1][1], p[1][1][0]}, true);
    scene.face({p[0][0][0], p[1][0][0], p[1][0][1], p[0][0][1]}, true);
}

void expectCubeNormals(modeller::Host &host)
{
    for (PolygonIndex polygon{0}; indexValue(polygon) < host.scene.polygonCount(); ++polygon)
        for (uint32_t corner = 0; corner < 4; ++corner) {
            PointIndex point = host.scene.cornerPoint(polygon, corner);
            const modeller::Vec3f &at = host.scene.point(point).position;
            // 2p - 1 turns a coordinate of 0 into -1 and 1 into +1. At (1, 1, 1) the three faces
            // add up to (1, 1, 1), which unit() scales to length 1.
            expectNormal(host, point, polygon, unit(2 * at.x - 1, 2 * at.y - 1, 2 * at.z - 1));
        }
}

class SetNormTest : public support::ModuleTest {
protected:
    int runSetNorm()
    {
        // The answer goes to the back of the queue, so one that a test has put there beforehand is
        // used first.
        host->answers.push_back(PanelAnswer::withText("Normals"));
        return run("Set_NORM");
    }
};

class ScrambledSetNormTest : public support::ScrambledModuleTest {};

TEST_F(SetNormTest, CubeCornersPointAlongTheDiagonals)
{
    buildCube(*host);
    EXPECT_EQ(runSetNorm(), 0);
    expectCubeNormals(*host);
    EXPECT_EQ(host->panels.at(0).title, "Set NORM");
    EXPECT_EQ(host->journal[host->find("editBegin")].detail, "0, 0, 1");
    EXPECT_EQ(host->journal[host->find("layerMesh")].detail, "0, 0");
    // the mesh info goes before the edit is closed, and nothing is said
    EXPECT_LT(host->find("destroy"), host->find("done"));
    EXPECT_EQ(doneDetail(), "0, 0");
    EXPECT_TRUE(host->messages.empty());
    // Six faces with four corners each give 24 writes, one per corner, although the cube has only
    // eight points.
    EXPECT_EQ(host->count("pntVPMap"), 24u);
}

TEST_F(ScrambledSetNormTest, CubeNeedsNoHandleOrder)
{
    buildCube(*host);
    // runSetNorm() belongs to the other fixture, so the answer is queued here by hand.
    host->answers.push_back(PanelAnswer::withText("Normals"));
    EXPECT_EQ(run("Set_NORM"), 0);
    expectCubeNormals(*host);
}

TEST_F(SetNormTest, SmoothNormalsOfSmallMeshes)
{
    struct Case {
        const char *what;
        // Each check finishes the scene, runs the command itself and compares, because only it
        // knows the point and polygon indices.
        std::function<void(SceneBuilder &)> check;
    };
    const Case cases[] = {
        {"a selected quad beside an unselected one tilted by 45 degrees",
         [&](SceneBuilder &scene) {
             auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0),
                  d = scene.point(0, 1, 0), e = scene.point(2, 0, 1), f = scene.point(2, 1, 1);
             auto flat = scene.face({a, b, c, d}, true);
             // From b, the edges (1, 0, 1) and (0, 1, 0) give (-1, 0, 1). Scaled to length 1 and
             // added to +z this is (-0.707, 0, 1.707), which normalises to (-0.383, 0, 0.924).
             // Adding the raw cross product would give (-0.447, 0, 0.894) instead, so the case
             // also fixes that each face counts with unit length.
             auto tilted = scene.face({b, e, f, c}, false);
             EXPECT_EQ(runSetNorm(), 0);
             // the shared edge takes the bisector of the two faces, 22.5 degrees off +z
             Normal shared{-std::sin(std::numbers::pi / 8), 0, std::cos(std::numbers::pi / 8)};
             expectNormal(*host, a, flat, {0, 0, 1});
             expectNormal(*host, b, flat, shared);
             expectNormal(*host, c, flat, shared);
             expectNormal(*host, d, flat, {0, 0, 1});
             // The unselected face shapes the normals of its neighbour but receives none itself.
             for (auto point : {b, e, f, c}) expectNoValue(*host, point, tilted);
         }},
        {"a non-planar quad uses corners 0, 1 and 3",
         [&](SceneBuilder &scene) {
             // c is lifted to z = 5 while the other three corners stay in the plane z = 0. A
             // normal that took c into account would lean away from +z.
             auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 5),
                  d = scene.point(0, 1, 0);
             auto quad = scene.face({a, b, c, d}, true);
             EXPECT_EQ(runSetNorm(), 0);
             for (auto point : {a, b, c, d}) expectNormal(*host, point, quad, {0, 0, 1});
         }},
        {"a point used at two corners counts the face twice",
         [&](SceneBuilder &scene) {
             auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), d = scene.point(0, 1, 0),
                  k = scene.point(0, 0, 1);
             auto twice = scene.face({a, b, a, d}, true);  // +z, a at corners 0 and 2
             scene.face({a, d, k}, false);                 // +x
             EXPECT_EQ(runSetNorm(), 0);
             // At a the sum is +z twice plus +x once, hence (1, 0, 2). At d each face counts once,
             // which gives (1, 0, 1).
             expectNormal(*host, a, twice, unit(1, 0, 2));
             expectNormal(*host, b, twice, {0, 0, 1});
             expectNormal(*host, d, twice, unit(1, 0, 1));
         }},
        {"degenerate faces add nothing",
         [&](SceneBuilder &scene) {
             auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0),
                  e = scene.point(2, 0, 0), h = scene.point(2, 1, 0), i = scene.point(1, 2, 0);
             auto m = scene.point(5, 5, 5), m2 = scene.point(5, 5, 5), n = scene.point(6, 5, 5);
             auto collinear = scene.face({a, b, c, e}, true);  // corners 0, 1 and 3 on one line
             scene.face({c, h, i}, false);                     // +z
             auto coincident = scene.face({m, m2, n}, true);
             EXPECT_EQ(runSetNorm(), 0);
             // The zero vector is actually stored, so the corner does have a value. Dividing by a
             // zero length would leave NaN, which fails the comparison.
             for (auto point : {a, b, e}) expectNormal(*host, point, collinear, {0, 0, 0});
             // The collinear quad adds nothing at c, so the normal there comes from the
             // neighbouring triangle alone.
             expectNormal(*host, c, collinear, {0, 0, 1});
             for (auto point : {m, m2, n}) expectNormal(*host, point, coincident, {0, 0, 0});
         }},
        {"a selected two-point polygon gets nothing",
         [&](SceneBuilder &scene) {
             auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
             auto line = scene.face({a, b}, true);
             auto triangle = scene.face({a, b, c}, true);
             EXPECT_EQ(runSetNorm(), 0);
             expectNoValue(*host, a, line);
             expectNoValue(*host, b, line);
             // a is shared with the line, yet the value exists only for the triangle, since values
             // are kept per point and polygon.
             expectNormal(*host, a, triangle, {0, 0, 1});
         }},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        // The builder keeps a reference to the host, so it has to be made after the reset.
        SceneBuilder scene(*host);
        one.check(scene);
        EXPECT_EQ(doneDetail(), "0, 0");
        EXPECT_TRUE(host->messages.empty());
    }
}

TEST_F(SetNormTest, WritesReplaceCornerValuesOnlyOfTheSelection)
{
    SceneBuilder scene(*host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
    auto selected = scene.face({a, b, c}, true);
    // The same points in reverse order give -z against the +z of the selected face.
    auto unselected = scene.face({a, c, b}, false);
    modeller::VMap &map = scene.vmap(NORM, "Normals", 3);
    scene.cornerValue(map, a, selected, {9, 9, 9});
    scene.cornerValue(map, a, unselected, {8, 8, 8});
    // A point's own value is stored apart from its corner values, and the command must leave it
    // alone.
    scene.pointValue(map, a, {7, 7, 7});
    EXPECT_EQ(runSetNorm(), 0);
    // the two faces cancel out at every point
    expectNormal(*host, a, selected, {0, 0, 0});
    EXPECT_EQ(support::values(normals(*host)->cornerValue(host->scene, a, unselected), 3),
              (std::vector<float>{8, 8, 8}));
    EXPECT_EQ(support::values(normals(*host)->pointValue(a), 3), (std::vector<float>{7, 7, 7}));
}

TEST_F(SetNormTest, NothingToWriteStillKeepsTheEdit)
{
    struct Case {
        const char *what;
        bool twoPointOnly;
    };
    for (const Case &one : {Case{"nothing selected", false}, Case{"only one- and two-point polygons", true}}) {
        SCOPED_TRACE(one.what);
        resetHost();
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        // Both cases hold a selected line and a selected single point. The first adds a triangle
        // that could carry normals but is not selected.
        scene.face({a, b}, true);
        scene.face({c}, true);
        if (!one.twoPointOnly) scene.face({a, b, c}, false);
        EXPECT_EQ(runSetNorm(), 0);
        EXPECT_EQ(host->count("pntVPMap"), 0u);
        // Having nothing to write still closes with 0, 0, unlike a layer without any polygon,
        // which closes with 4, 0.
        EXPECT_EQ(doneDetail(), "0, 0");
        EXPECT_EQ(host->count("destroy"), 1u);
        EXPECT_TRUE(host->messages.empty());
    }
}

TEST_F(SetNormTest, LayerTextDecidesTheLayer)
{
    struct Case {
        const char *what;
        // An empty optional leaves the host's answer alone, while an optional holding nullptr
        // makes the host report no text at all.
        std::optional<const char *> reported;  // what layerList says; none: the host's own text
        bool secondForeground;
        std::vector<std::string> messages;
        bool panel;
    };
    const Case cases[] = {
        {"two foreground layers", std::nullopt, true, {"warning: only for 1 Layer"}, false},
        {"an empty text", "", false, {}, false},
        {"no text", nullptr, false, {}, false},
        {"not a number", "top", false, {}, false},
        {"layer 0", "0", false, {}, false},
        {"layer 3 alone", std::nullopt, false, {}, true},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        SceneBuilder scene(*host);
        scene.useLayer(0);
        // Takes layer 0 out of the foreground, so that the layer added next is the only one there.
        scene.host.scene.object(0).foreground.clear();
        scene.layer(2, true);  // shown as layer 3
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        auto triangle = scene.face({a, b, c}, true);
        if (one.secondForeground) scene.layer(4, true);
        host->faults.reportedLayerList = one.reported;
        // Where the layer text is turned down, the queued answer stays unused because the panel is
        // never opened.
        EXPECT_EQ(runSetNorm(), 0);
        EXPECT_EQ(support::messageTexts(*host), one.messages);
        EXPECT_EQ(host->panels.size(), one.panel ? 1u : 0u);
        if (one.panel) {
            EXPECT_EQ(host->journal[host->find("layerList")].detail, "1, null");
            // The layer text counts from 1 and layerMesh from 0, so the text "3" leads to index 2.
            EXPECT_EQ(host->journal[host->find("layerMesh")].detail, "0, 2");
            expectNormal(*host, a, triangle, {0, 0, 1});
        } else {
            EXPECT_EQ(host->count("editBegin"), 0u);
        }
    }
}

TEST_F(SetNormTest, FindsTheCurrentObject)
{
    // 604 characters, long enough to fail the name conversion that some builds go through.
    const std::string longName = std::string(600, 'n') + ".lwo";
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> objects;  // file name, second name
        uint32_t current;
        std::optional<const char *> reported;  // what object() says; none: the host's own name
        uint32_t hostBuild;
        int expectedIndex;                     // -1: no object, so no mesh
    };
    // The hex escape ends before the U, which is not a hex digit, so the text is one byte of value
    // 7 followed by the word.
    const char *unnamed = "\x07Unnamed 2";
    // A reported name that starts with byte 7 is looked for among the second names only, so an
    // object with the same text as its file name is not found. The long name fails on builds 1556
    // to 2726; 1555 and 2727 sit just outside that range and compare the name as given, while a
    // short name still works inside it.
    const Case cases[] = {
        {"one object, whatever its name", {{"box.lwo", ""}}, 0, "elsewhere.lwo", 3100, 0},
        {"by file name", {{"a.lwo", ""}, {"b.lwo", ""}}, 1, std::nullopt, 3100, 1},
        {"by second name", {{"a.lwo", "\x07Unnamed 1"}, {"", unnamed}}, 1, std::nullopt, 3100, 1},
        {"a second name is not a file name", {{"a.lwo", ""}, {unnamed, ""}}, 1, unnamed, 3100, -1},
        {"file names are matched whole", {{"a.lwo", ""}, {"b.lwo", ""}}, 1, "b.lw", 3100, -1},
        {"no name at all", {{"a.lwo", ""}, {"b.lwo", ""}}, 1, nullptr, 3100, -1},
        {"a long name compared as given", {{"a.lwo", ""}, {longName, ""}}, 1, std::nullopt, 1555, 1},
        {"a long name past the conversion", {{"a.lwo", ""}, {longName, ""}}, 1, std::nullopt, 1556, -1},
        {"a long name past the conversion, last build", {{"a.lwo", ""}, {longName, ""}}, 1, std::nullopt, 2726,
         -1},
        {"a long name compared as given again", {{"a.lwo", ""}, {longName, ""}}, 1, std::nullopt, 2727, 1},
        {"a name that converts", {{"a.lwo", ""}, {"b.lwo", ""}}, 1, std::nullopt, 2000, 1},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        host->setBuild(one.hostBuild);
        std::vector<PointIndex> corners;
        PolygonIndex triangle{};
        for (uint32_t i = 0; i < one.objects.size(); ++i) {
            SceneBuilder scene(*host, one.objects[i].first, one.objects[i].second);
            auto a = scene.point(0, 0, 0, true), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
            PolygonIndex polygon = scene.face({a, b, c}, true);
            // Remembers the mesh of the current object, because the indices differ from object to
            // object.
            if (i == one.current) corners = {a, b, c}, triangle = polygon;
        }
        host->currentObject = one.current;
        host->faults.reportedObjectName = one.reported;
        int result = runSetNorm();
        // Guards the journal access on the next line against a missing entry.
        ASSERT_NE(host->find("layerMesh"), modeller::Host::npos);
        // An object that was not found still reaches layerMesh, as index -1, and the missing mesh
        // then ends the command.
        EXPECT_EQ(host->journal[host->find("layerMesh")].detail, std::to_string(one.expectedIndex) + ", 0");
        // With a single object there is nothing to choose, so its name is not even asked for. That
        // is why the first case succeeds with a name that does not match.
        EXPECT_EQ(host->count("object"), one.objects.size() == 1 ? 0u : 1u);
        if (one.expectedIndex < 0) {
            EXPECT_EQ(result, 2);
            // The edit was already open at this point, so it has to be closed, here with 4, 0.
            EXPECT_EQ(doneDetail(), "4, 0");
            EXPECT_EQ(normals(*host, one.current), nullptr);
        } else {
            EXPECT_EQ(result, 0);
            for (PointIndex point : corners) expectNormal(*host, point, triangle, {0, 0, 1});
        }
    }
}

TEST_F(SetNormTest, StopsAndResults)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        int result;
        std::string done;
    };
    // The first number is the command's result and the text is how the edit was closed. "none"
    // belongs to the cases that stop before an edit is open; once it is open, a missing mesh
    // closes it with 4, 0 and returns 2, while an empty layer closes it the same way but returns
    // 0.
    const Case cases[] = {
        {"no message service", [&] { host->faults.withheld.insert(LWMESSAGEFUNCS_GLOBAL); }, 2, "none"},
        {"no object service", [&] { host->faults.withheld.insert(LWOBJECTFUNCS_GLOBAL); }, 2, "none"},
        {"no state query", [&] { host->faults.withheld.insert(LWSTATEQUERYFUNCS_GLOBAL); }, 2, "none"},
        {"panel cancelled", [&] { host->answers.push_front(PanelAnswer::cancel()); }, 0, "none"},
        {"edit refused", [&] { host->faults.refuse = [](std::string_view what) { return what == "editBegin"; }; }, 2,
         "none"},
        {"no mesh for the layer", [&] { host->faults.refuse = [](std::string_view what) { return what == "layerMesh"; }; },
         2, "4, 0"},
        {"no polygon at all", [&] { host->scene.object(0).layers[0].polygons.clear(); }, 0, "4, 0"},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        scene.face({a, b, c}, true);
        // Runs after the triangle was added, so that the last case can remove it again, and before
        // runSetNorm(), so that the cancelling answer stands at the front of the queue.
        one.arrange();
        EXPECT_EQ(runSetNorm(), one.result);
        EXPECT_EQ(doneDetail(), one.done);
        EXPECT_TRUE(host->messages.empty());
        EXPECT_EQ(normals(*host), nullptr);
        // Each of these stops comes before the points are read, the check for an empty layer
        // included.
        EXPECT_EQ(host->count("pointScan"), 0u);
    }
}

TEST_F(SetNormTest, MeshWithoutDestroyIsLeftToTheHost)
{
    buildCube(*host);
    // The mesh info then offers no destroy function, and the command has to do without the call
    // while still writing the normals.
    host->faults.meshInfoHasDestroy = false;
    EXPECT_EQ(runSetNorm(), 0);
    EXPECT_EQ(host->count("destroy"), 0u);
    expectCubeNormals(*host);
}

TEST_F(SetNormTest, CornersWhosePointsAreNotInTheTableAreLeftAlone)
{
    struct Case {
        const char *what;
        int pointCountSkew;
    };
    // a corner on a background point; and a host whose scan delivers one point more than it
    // counted, so that the last point is not in the table either
    for (const Case &one : {Case{"a background point", 0}, Case{"a point past the count", -1}}) {
        SCOPED_TRACE(one.what);
        resetHost();
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        // It has to be made before the layer changes: with a count that is one short, this is the
        // point that falls out of the table.
        auto last = scene.point(1, 1, 0);  // the last point of the scan
        scene.layer(1, false);
        auto hidden = scene.point(0.5f, 0.5f, 3);
        scene.useLayer(0);
        // hidden sits at corner 2, which the face normal does not use, so the quad still yields +z
        // from corners a, b and c.
        auto quad = scene.face({a, b, hidden, c}, true);
        auto triangle = scene.face({b, last, c}, true);
        host->faults.pointCountSkew = one.pointCountSkew;
        EXPECT_EQ(runSetNorm(), 0);
        // Holds in both cases: the quad alone gives +z, and the triangle either adds another +z or
        // adds nothing.
        for (auto point : {a, b, c}) expectNormal(*host, point, quad, {0, 0, 1});
        expectNoValue(*host, hidden, quad);
        if (one.pointCountSkew < 0) {
            // the triangle's corner 1 has no position: it adds nothing, and gets nothing
            expectNoValue(*host, last, triangle);
        } else {
            expectNormal(*host, last, triangle, {0, 0, 1});
        }
        EXPECT_EQ(doneDetail(), "0, 0");
    }
}

TEST_F(SetNormTest, FailuresAbandonTheEditAndLeakNothing)
{
    // The second argument brings in failing host calls besides allocations, as the comparisons of
    // firedAt() with "editBegin" and "layerMesh" show.
    forEachFault(
        [&](int64_t) {
            buildCube(*host);
            host->answers.push_back(PanelAnswer::withText("Normals"));
            int result = run("Set_NORM");
            if (!faults.fired()) {
                EXPECT_EQ(result, 0);
                expectCubeNormals(*host);
                return;
            }
            // every failure leaves the mesh as it was, and a mesh info that was had is released
            EXPECT_EQ(normals(*host), nullptr);
            // A refused layerMesh call is still counted in the journal but yields no mesh info, so
            // that case is left out. In the others the info must be released exactly once.
            if (host->count("layerMesh") && faults.firedAt() != "layerMesh") {
                EXPECT_EQ(host->count("destroy"), 1u);
            }
            auto texts = support::messageTexts(*host);
            if (faults.firedAt() == "editBegin" || faults.firedAt() == "layerMesh") {
                // A refused host call gives 2 without a message, while a failed allocation gives
                // 0.
                EXPECT_EQ(result, 2);
                EXPECT_TRUE(texts.empty());
            } else if (host->count("xpanel.create") && !host->count("editBegin")) {
                // inside the picker
                EXPECT_EQ(result, 0);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(texts, std::vector<std::string>{"error: err / layer"});
                // An allocation can also fail before the edit is open, and then there is only the
                // message and no edit to close.
                if (host->count("editBegin")) {
                    EXPECT_EQ(doneDetail(), "4, 0");
                }
            }
        },
        true);
}

}  // namespace
