// The headless modeller's mesh edit, where the commands rely on its meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "modeller/hosting/host.h"
#include "modeller/edit/mesh_edit.h"
#include "support/scene_builder.h"

namespace {

using modeller::Host;
using modeller::HandleOrder;
using modeller::PointIndex;
using modeller::PolygonIndex;
using support::SceneBuilder;

const LWID COLR = lwid("COLR"), SURF = lwid("SURF"), NORM = lwid("NORM");

// Collects the handles in the order the scan visits them, so tests can check order as well as
// membership. The callback is a lambda without captures, since the scan takes a plain function
// pointer; the vector reaches it through the void pointer.
std::vector<LWPolID> fastPolygons(MeshEditOp *edit, bool selectedOnly)
{
    std::vector<LWPolID> seen;
    edit->fastPolyScan(
        edit->state,
        [](void *data, LWPolID pol) -> EDError {
            static_cast<std::vector<LWPolID> *>(data)->push_back(pol);
            return EDERR_NONE;
        },
        &seen, OPLYR_FG, selectedOnly);
    return seen;
}

// The same collection through polyScan, whose callback gets a polygon's info rather than its bare
// handle. It has no selected-only switch, so it is compared with the unfiltered fast scan.
std::vector<LWPolID> plainPolygons(MeshEditOp *edit)
{
    std::vector<LWPolID> seen;
    edit->polyScan(
        edit->state,
        [](void *data, const EDPolygonInfo *info) -> EDError {
            static_cast<std::vector<LWPolID> *>(data)->push_back(info->pol);
            return EDERR_NONE;
        },
        &seen, OPLYR_FG);
    return seen;
}

// Layers 2 (foreground), 0 (background) and 1 (foreground) each hold one triangle; the second and
// third triangles of layer 1 are selected.
struct LayeredScene {
    explicit LayeredScene(Host &host) : scene(host)
    {
        uint32_t layer2 = scene.layer(2, true);
        inLayer2 = triangle();
        // Assigning the list replaces whatever it held and leaves layer 2 alone in it. Layer 1 has
        // to be made after this line, or it would be dropped from the foreground.
        scene.host.scene.object(scene.object).foreground = {layer2};
        scene.useLayer(0);
        background = triangle();
        scene.layer(1, true);
        inLayer1[0] = triangle();
        inLayer1[1] = triangle(true);
        inLayer1[2] = triangle(true);
    }
    // Makes three new points on each call, so no two triangles share a point and point counts are
    // three times the polygon counts.
    PolygonIndex triangle(bool selected = false)
    {
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        return scene.face({a, b, c}, selected);
    }
    SceneBuilder scene;
    PolygonIndex inLayer2, background, inLayer1[3];
};

// The parameter is the order in which the host hands out handles. Each test runs once per order,
// so none may rest on how handle values compare.
class MeshEditTest : public testing::TestWithParam<HandleOrder> {};

TEST_P(MeshEditTest, ScansForegroundLayersByNumberInStorageOrder)
{
    Host host(GetParam());
    LayeredScene layered(host);
    MeshEditOp *edit = host.beginEdit(2);
    ASSERT_TRUE(edit);
    auto handle = [&](PolygonIndex index) { return host.scene.polygonHandle(index); };
    // Layer 1 comes first although layer 2 was made before it, so the scan has to go by layer
    // number; within layer 1 the triangles keep the order they were added in. The same list must
    // come out with scrambled handles.
    std::vector<LWPolID> all = {handle(layered.inLayer1[0]), handle(layered.inLayer1[1]), handle(layered.inLayer1[2]),
                                handle(layered.inLayer2)};
    EXPECT_EQ(plainPolygons(edit), all);
    EXPECT_EQ(fastPolygons(edit, false), all);
    EXPECT_EQ(fastPolygons(edit, true), (std::vector<LWPolID>{handle(layered.inLayer1[1]), handle(layered.inLayer1[2])}));
    EXPECT_EQ(edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_ALL), 4);
    EXPECT_EQ(edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_SELECT), 2);
    // Four foreground triangles with three points of their own give 12; the background triangle's
    // three points would make it 15.
    EXPECT_EQ(edit->pointCount(edit->state, OPLYR_FG, EDCOUNT_ALL), 12);
    // the background layer's polygon is not part of the edit
    EXPECT_EQ(edit->polyInfo(edit->state, handle(layered.background)), nullptr);
    edit->done(edit->state, EDERR_NONE, 0);
}

TEST_P(MeshEditTest, ANonZeroCallbackResultStopsTheScan)
{
    Host host(GetParam());
    LayeredScene layered(host);
    MeshEditOp *edit = host.beginEdit(2);
    int visited = 0;
    // The callback counts its calls and returns 4 on the second, so two of the four foreground
    // triangles are never visited. The scan must hand that same number back, not just some error.
    EDError result = edit->polyScan(
        edit->state,
        [](void *data, const EDPolygonInfo *) -> EDError { return ++*static_cast<int *>(data) == 2 ? 4 : 0; },
        &visited, OPLYR_FG);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(visited, 2);
    // The stop is also noted in the host's journal, with the callback's result as its detail text.
    size_t stop = host.find("scanStopped");
    ASSERT_NE(stop, Host::npos);
    EXPECT_EQ(host.journal[stop].detail, "4");
    edit->done(edit->state, EDERR_NONE, 0);
}

TEST_P(MeshEditTest, HandlesAreStableAndDecodeToTheirElements)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    std::vector<LWPntID> handles;
    // Each handle is taken as soon as its point is added and compared only after all 1000 exist,
    // so growth of the point storage must not change a handle already given out.
    for (int i = 0; i < 1000; ++i) handles.push_back(host.scene.pointHandle(scene.point(float(i), 0, 0)));
    for (PointIndex i{0}; indexValue(i) < 1000; ++i) {
        EXPECT_EQ(host.scene.pointHandle(i), handles[indexValue(i)]);
        EXPECT_EQ(host.scene.pointIndex(handles[indexValue(i)]), i);
        EXPECT_NE(handles[indexValue(i)], nullptr);
        // a point handle is never taken for a polygon
        EXPECT_EQ(host.scene.polygonIndex(reinterpret_cast<LWPolID>(handles[indexValue(i)])), modeller::kNoPolygon);
    }
    // Ascending handles are expected for storage order only. The scrambled order must really be
    // out of sequence, or the runs using it would prove nothing more than the others.
    bool ascending = std::is_sorted(handles.begin(), handles.end());
    EXPECT_EQ(ascending, GetParam() == HandleOrder::Storage);
    EXPECT_EQ(host.scene.pointIndex(nullptr), modeller::kNoPoint);
}

TEST_P(MeshEditTest, DiscardingAnEditRestoresEverythingItChanged)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
    auto face = scene.face({a, b, c}, true);
    scene.tag(face, COLR, "DkBlu");
    // This reference is read again after the edit has added a second map and the abort has dropped
    // it, so the map list must keep its existing elements in place when it grows.
    modeller::VMap &normals = scene.vmap(NORM, "smooth", 3);
    scene.pointValue(normals, a, {0, 0, 1});
    scene.cornerValue(normals, b, face, {0, 1, 0});

    MeshEditOp *edit = host.beginEdit(2);
    LWPolID pol = host.scene.polygonHandle(face);
    LWPntID pa = host.scene.pointHandle(a), pb = host.scene.pointHandle(b), pc = host.scene.pointHandle(c);
    const float up[3] = {0, 1, 0};
    // Each write below is a different case for the undo: a tag removed, a surface set where there
    // was none, a point value replaced (a), one added (c), a corner value removed (b), and a map
    // that comes into being with its first write.
    edit->polTag(edit->state, pol, COLR, nullptr);
    edit->polSurf(edit->state, pol, "Skin");
    edit->pntVMap(edit->state, pa, NORM, "smooth", 3, up);
    edit->pntVMap(edit->state, pc, NORM, "smooth", 3, up);
    edit->pntVPMap(edit->state, pb, pol, NORM, "smooth", 3, nullptr);
    edit->pntVMap(edit->state, pa, lwid("WGHT"), "new map", 1, up);
    // The new map is in the scene while the edit is still open: one before, two now, and one again
    // after the abort.
    EXPECT_EQ(host.scene.object(0).vmaps.size(), 2u);
    edit->done(edit->state, EDERR_USERABORT, 0);

    EXPECT_STREQ(host.scene.tagText(face, COLR), "DkBlu");
    EXPECT_EQ(host.scene.tagText(face, SURF), nullptr);
    EXPECT_EQ(support::values(normals.pointValue(a), 3), (std::vector<float>{0, 0, 1}));
    // Point c had no value before the edit, so undo has to remove the entry; restoring zeros would
    // leave a value where there was none.
    EXPECT_EQ(normals.pointValue(c), nullptr);
    EXPECT_EQ(support::values(normals.cornerValue(host.scene, b, face), 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(host.scene.object(0).vmaps.size(), 1u);
}

TEST_P(MeshEditTest, KeptEditsStayAndUndoGrowsOnlyWithChanges)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    std::vector<PolygonIndex> faces;
    for (int i = 0; i < 100; ++i) {
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        faces.push_back(scene.face({a, b, c}, true));
    }
    MeshEditOp *edit = host.beginEdit(2);
    edit->polTag(edit->state, host.scene.polygonHandle(faces[7]), COLR, "Red");
    edit->polTag(edit->state, host.scene.polygonHandle(faces[8]), COLR, nullptr);  // nothing to remove
    // Two calls on a mesh of 100 polygons leave one record: the removal that found no tag adds
    // nothing, and untouched polygons are not saved up front.
    EXPECT_EQ(host.edit()->undoSize(), 1u);
    edit->done(edit->state, EDERR_NONE, 1);
    EXPECT_STREQ(host.scene.tagText(faces[7], COLR), "Red");
    // a closed edit does nothing
    edit->polTag(edit->state, host.scene.polygonHandle(faces[7]), COLR, nullptr);
    EXPECT_STREQ(host.scene.tagText(faces[7], COLR), "Red");
    // The operation table is still called after done(), so its state must outlive the edit. The
    // late call is journaled with this mark but leaves the tag as it was.
    EXPECT_NE(host.journal.back().detail.find("[edit closed]"), std::string::npos);
}

TEST_P(MeshEditTest, TagTextsStayValidAfterTheEditCloses)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0);
    auto bone = scene.polygon(lwid("BONE"), {a, b}, true);
    scene.tag(bone, lwid("BNWT"), "Arm Weight");
    MeshEditOp *edit = host.beginEdit(2);
    // Keeps the bare pointer, not a copy, across the abort and across a second edit that gives the
    // same tag another text. The last comparison reads through it, so the storage of a text must
    // not be freed or reused when a tag changes.
    const char *name = edit->polyTag(edit->state, host.scene.polygonHandle(bone), lwid("BNWT"));
    edit->done(edit->state, EDERR_USERABORT, 0);
    // later edits that change the tag leave the text handed out alone
    edit = host.beginEdit(2);
    edit->polTag(edit->state, host.scene.polygonHandle(bone), lwid("BNWT"), "Other");
    edit->done(edit->state, EDERR_NONE, 0);
    EXPECT_STREQ(name, "Arm Weight");
}

TEST_P(MeshEditTest, MapReadsFollowTheSelectedMap)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
    auto face = scene.face({a, b, c});
    modeller::VMap &colours = scene.vmap(lwid("RGB "), "paint", 3);
    scene.pointValue(colours, a, {1, 0, 0});
    // Point a holds red as its own value and blue for this face, so a 1 in the third component can
    // only come from the per-polygon value. Point b has only its own value, and c has none.
    scene.cornerValue(colours, a, face, {0, 0, 1});
    scene.pointValue(colours, b, {0, 1, 0});
    MeshEditOp *edit = host.beginEdit(2);
    LWPolID pol = host.scene.polygonHandle(face);
    LWPntID pa = host.scene.pointHandle(a), pb = host.scene.pointHandle(b), pc = host.scene.pointHandle(c);
    float value[4] = {};
    EXPECT_EQ(edit->pointVGet(edit->state, pa, value), 0) << "no map selected yet";
    // Selecting a map that does not exist gives null; the reads below need the successful
    // selection on the next line.
    EXPECT_EQ(edit->pointVSet(edit->state, nullptr, lwid("RGB "), "missing"), nullptr);
    EXPECT_NE(edit->pointVSet(edit->state, nullptr, lwid("RGB "), "paint"), nullptr);
    EXPECT_EQ(edit->pointVEval(edit->state, pa, pol, value), 1);
    EXPECT_EQ(value[2], 1.0f) << "the per-polygon value comes first";
    // The buffer still holds blue from the read before, with 0 in its second component, so finding
    // 1 there shows that this call wrote b's green.
    EXPECT_EQ(edit->pointVEval(edit->state, pb, pol, value), 1);
    EXPECT_EQ(value[1], 1.0f) << "else the point's own value";
    EXPECT_EQ(edit->pointVEval(edit->state, pc, pol, value), 0);
    // Unlike pointVEval, this read does not fall back to the point's own value: b gives 0 here
    // although the evaluation above succeeded.
    EXPECT_EQ(edit->pointVPGet(edit->state, pb, pol, value), 0);
    edit->done(edit->state, EDERR_NONE, 0);
}

// Commands may hand every write the same buffer with another name in it: a write goes to the map
// its text names, whatever map the buffer named before, and a map the edit made goes on an abort
// while one it only wrote to gets its old values back.
TEST_P(MeshEditTest, WritesGoToTheMapTheirTextNamesWhereverTheTextLies)
{
    Host host(GetParam());
    SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
    auto face = scene.face({a, b, c}, true);
    modeller::VMap &smooth = scene.vmap(NORM, "smooth", 3);
    scene.cornerValue(smooth, a, face, {0, 0, 1});

    struct Write {
        const char *name;
        LWPntID pnt;
        float z;
    };
    LWPntID pa = host.scene.pointHandle(a), pb = host.scene.pointHandle(b);
    // The names are prefixes of one another, so a comparison of only part of the text would pick
    // the wrong map. Every write has its own z, so a value that lands in the wrong map shows up in
    // the checks below.
    const Write writes[] = {{"smoo", pa, 2}, {"smooth", pa, 3}, {"smooth2", pb, 4}, {"smooth", pb, 5}, {"smoo", pb, 6}};
    MeshEditOp *edit = host.beginEdit(2);
    LWPolID pol = host.scene.polygonHandle(face);
    char name[16];
    for (const Write &write : writes) {
        // The address stays the same and only the text changes. A map remembered by pointer alone
        // would send the second write, z 3 for "smooth", into "smoo".
        std::snprintf(name, sizeof name, "%s", write.name);
        const float value[3] = {0, 0, write.z};
        edit->pntVPMap(edit->state, write.pnt, pol, NORM, name, 3, value);
    }
    const auto &maps = host.scene.object(0).vmaps;
    // The map from before the edit plus two made by it, appended in the order their names were
    // first written; the later writes to "smoo" and "smooth" must find the existing maps.
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[1].name, "smoo");
    EXPECT_EQ(maps[2].name, "smooth2");
    EXPECT_EQ(support::values(smooth.cornerValue(host.scene, a, face), 3), (std::vector<float>{0, 0, 3}));
    EXPECT_EQ(support::values(smooth.cornerValue(host.scene, b, face), 3), (std::vector<float>{0, 0, 5}));
    EXPECT_EQ(support::values(maps[1].cornerValue(host.scene, a, face), 3), (std::vector<float>{0, 0, 2}));
    EXPECT_EQ(support::values(maps[1].cornerValue(host.scene, b, face), 3), (std::vector<float>{0, 0, 6}));
    EXPECT_EQ(support::values(maps[2].cornerValue(host.scene, b, face), 3), (std::vector<float>{0, 0, 4}));
    EXPECT_EQ(smooth.cornerValue(host.scene, c, face), nullptr);

    edit->done(edit->state, EDERR_USERABORT, 0);
    // The two maps the edit made are gone. In the one that stays, a's corner goes from 3 back to
    // 1, and b's corner, which the edit added, is removed again.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(support::values(smooth.cornerValue(host.scene, a, face), 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(smooth.cornerValue(host.scene, b, face), nullptr);
}

// The suffix function puts the handle order into each test's name, so a failure tells which order
// it happened under.
INSTANTIATE_TEST_SUITE_P(Handles, MeshEditTest, testing::Values(HandleOrder::Storage, HandleOrder::Scrambled),
                         [](const auto &param) { return param.param == HandleOrder::Storage ? "storage" : "scrambled"; });

}  // namespace
