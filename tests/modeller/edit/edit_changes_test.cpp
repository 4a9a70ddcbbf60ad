// The host's account of what a kept edit changed, as the command-line report shows it.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "modeller/hosting/host.h"
#include "support/scene_builder.h"

namespace {

using modeller::EditChange;
using modeller::Host;
using support::SceneBuilder;

const LWID COLR = lwid("COLR"), SURF = lwid("SURF"), NORM = lwid("NORM"), WGHT = lwid("WGHT");

// Two triangles sharing an edge; the first carries a colour and a surface, point a a weight and
// a per-polygon normal on the first triangle.
struct Fixture {
    explicit Fixture(Host &host) : scene(host)
    {
        a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0), d = scene.point(0, 1, 0);
        first = scene.face({a, b, c});
        second = scene.face({a, c, d});
        scene.tag(first, COLR, "Red");
        scene.tag(first, SURF, "Skin");
        scene.pointValue(scene.vmap(WGHT, "Edge Weight", 1), a, {0.5f});
        scene.cornerValue(scene.vmap(NORM, "normals", 3), a, first, {0, 0, 1});
    }
    LWPntID pnt(modeller::PointIndex point) const { return scene.host.scene.pointHandle(point); }
    LWPolID pol(modeller::PolygonIndex polygon) const { return scene.host.scene.polygonHandle(polygon); }

    SceneBuilder scene;
    modeller::PointIndex a, b, c, d;
    modeller::PolygonIndex first, second;
};

TEST(EditChanges, KeptEditCountsNetChangesPerTagTypeAndMap)
{
    Host host;
    Fixture mesh(host);
    MeshEditOp *edit = host.beginEdit(2);
    ASSERT_NE(edit, nullptr);
    const float weight[] = {0.25f}, up[] = {0, 1, 0}, keep[] = {0, 0, 1};

    // colour: one removed, one set; surface: changed and changed back, so nothing
    edit->polTag(edit->state, mesh.pol(mesh.first), COLR, nullptr);
    edit->polTag(edit->state, mesh.pol(mesh.second), COLR, "Blue");
    edit->polTag(edit->state, mesh.pol(mesh.first), SURF, "Bone");
    edit->polTag(edit->state, mesh.pol(mesh.first), SURF, "Skin");
    // weights: a replaced, b added (and written again); normals: a's corner written with its own value, c's removed
    // where it had none, and a new map made with one corner value
    edit->pntVMap(edit->state, mesh.pnt(mesh.a), WGHT, "Edge Weight", 1, weight);
    edit->pntVMap(edit->state, mesh.pnt(mesh.b), WGHT, "Edge Weight", 1, weight);
    edit->pntVMap(edit->state, mesh.pnt(mesh.b), WGHT, "Edge Weight", 1, up);
    edit->pntVPMap(edit->state, mesh.pnt(mesh.a), mesh.pol(mesh.first), NORM, "normals", 3, keep);
    edit->pntVPMap(edit->state, mesh.pnt(mesh.c), mesh.pol(mesh.first), NORM, "normals", 3, nullptr);
    edit->pntVPMap(edit->state, mesh.pnt(mesh.d), mesh.pol(mesh.second), NORM, "smooth", 3, up);
    edit->done(edit->state, EDERR_NONE, 0);

    std::vector<EditChange> expected = {
        {true, COLR, "", false, 1, 1},
        {false, WGHT, "Edge Weight", false, 2, 0},
        {false, NORM, "smooth", true, 1, 0},
    };
    EXPECT_EQ(host.changes, expected);
}

TEST(EditChanges, RemovalsAreCountedAndDiscardedEditsCountNothing)
{
    Host host;
    Fixture mesh(host);

    MeshEditOp *discarded = host.beginEdit(2);
    ASSERT_NE(discarded, nullptr);
    discarded->polTag(discarded->state, mesh.pol(mesh.first), COLR, nullptr);
    discarded->done(discarded->state, EDERR_USERABORT, 0);
    EXPECT_TRUE(host.changes.empty());

    MeshEditOp *kept = host.beginEdit(2);
    ASSERT_NE(kept, nullptr);
    kept->pntVPMap(kept->state, mesh.pnt(mesh.a), mesh.pol(mesh.first), NORM, "normals", 3, nullptr);
    kept->pntVMap(kept->state, mesh.pnt(mesh.a), WGHT, "Edge Weight", 1, nullptr);
    kept->done(kept->state, EDERR_NONE, 0);
    std::vector<EditChange> expected = {
        {false, NORM, "normals", false, 0, 1},
        {false, WGHT, "Edge Weight", false, 0, 1},
    };
    EXPECT_EQ(host.changes, expected);
}

// Asked for, the changes list their elements: the polygon of a tag with its values, the point (and
// polygon) of a map value with its values before and after; what was put back is not listed.
// A value is put back when its bits are: a NaN written over itself changed nothing, though it
// equals nothing, and a zero that lost its sign did change.
TEST(EditChanges, ValuesPutBackAreComparedByTheirBits)
{
    Host host;
    Fixture mesh(host);
    modeller::VMap &weights = *host.scene.findVMap(mesh.scene.object, WGHT, "Edge Weight");
    const float nan[] = {std::numeric_limits<float>::quiet_NaN()}, zero[] = {0.0f}, negativeZero[] = {-0.0f};
    mesh.scene.pointValue(weights, mesh.c, {nan[0]});
    mesh.scene.pointValue(weights, mesh.d, {zero[0]});

    MeshEditOp *itself = host.beginEdit(2);
    ASSERT_NE(itself, nullptr);
    itself->pntVMap(itself->state, mesh.pnt(mesh.c), WGHT, "Edge Weight", 1, nan);
    itself->done(itself->state, EDERR_NONE, 0);
    EXPECT_TRUE(host.changes.empty());

    MeshEditOp *sign = host.beginEdit(2);
    ASSERT_NE(sign, nullptr);
    sign->pntVMap(sign->state, mesh.pnt(mesh.d), WGHT, "Edge Weight", 1, negativeZero);
    sign->done(sign->state, EDERR_NONE, 0);
    std::vector<EditChange> expected = {{false, WGHT, "Edge Weight", false, 1, 0}};
    EXPECT_EQ(host.changes, expected);
}

TEST(EditChanges, ListedElementsCarryTheirValuesBeforeAndAfter)
{
    Host host;
    Fixture mesh(host);
    host.listChangedElements = true;
    MeshEditOp *edit = host.beginEdit(2);
    ASSERT_NE(edit, nullptr);
    const float weight[] = {0.25f}, up[] = {0, 1, 0};
    edit->polTag(edit->state, mesh.pol(mesh.first), COLR, nullptr);
    edit->polTag(edit->state, mesh.pol(mesh.first), SURF, "Bone");
    edit->polTag(edit->state, mesh.pol(mesh.first), SURF, "Skin");
    edit->pntVMap(edit->state, mesh.pnt(mesh.a), WGHT, "Edge Weight", 1, weight);
    edit->pntVMap(edit->state, mesh.pnt(mesh.b), WGHT, "Edge Weight", 1, weight);
    edit->pntVPMap(edit->state, mesh.pnt(mesh.a), mesh.pol(mesh.first), NORM, "normals", 3, up);
    edit->done(edit->state, EDERR_NONE, 0);

    ASSERT_EQ(host.changes.size(), 3u);
    const EditChange &colour = host.changes[0], &weights = host.changes[1], &normals = host.changes[2];
    const uint32_t red = host.scene.object(mesh.scene.object).textIndex.at("Red");
    EXPECT_EQ(colour.elements,
              (std::vector<modeller::ChangedElement>{{modeller::kNoPoint, mesh.first, red, modeller::kNone}}));
    auto values = [](const EditChange &change, uint32_t offset) {
        return offset == modeller::kNone
                   ? std::vector<float>{}
                   : std::vector<float>(change.values.begin() + offset,
                                        change.values.begin() + offset + (change.type == NORM ? 3 : 1));
    };
    ASSERT_EQ(weights.elements.size(), 2u);
    EXPECT_EQ(weights.elements[0].point, mesh.a);
    EXPECT_EQ(weights.elements[0].polygon, modeller::kNoPolygon);
    EXPECT_EQ(values(weights, weights.elements[0].before), std::vector<float>{0.5f});
    EXPECT_EQ(values(weights, weights.elements[0].after), std::vector<float>{0.25f});
    EXPECT_EQ(weights.elements[1].point, mesh.b);
    EXPECT_EQ(weights.elements[1].before, modeller::kNone);
    EXPECT_EQ(values(weights, weights.elements[1].after), std::vector<float>{0.25f});
    ASSERT_EQ(normals.elements.size(), 1u);
    EXPECT_EQ(normals.elements[0].polygon, mesh.first);
    EXPECT_EQ(values(normals, normals.elements[0].before), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(values(normals, normals.elements[0].after), (std::vector<float>{0, 1, 0}));
}

}  // namespace
