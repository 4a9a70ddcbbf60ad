// Selectors over the foreground layers, counted in the host's order.
#include <gtest/gtest.h>

#include "engine/selection.h"
#include "support/scene_builder.h"

namespace {

using support::SceneBuilder;

// Names the polygon type and the tag types that the scenes below use, so that a test can read like
// the selector it tries.
const LWID BONE = lwid("BONE"), SURF = lwid("SURF"), PART = lwid("PART");

// Layer storage order is file layer 3 then file layer 1 (both foreground) then file layer 2
// (background); the host's order puts layer 1's elements first.
struct LayeredScene {
    // Builds seven polygons in three layers, six of them in the foreground. The tags repeat across
    // layers on purpose: "Skin" is on one polygon of each layer, so a selector by surface must
    // find two and leave the background's out.
    explicit LayeredScene(modeller::Host &host) : scene(host, "layers.lwo")
    {
        // The builder's first layer is renumbered to 3 before the others are made. It stays at
        // storage index 0, and that is what makes storage order and host order differ.
        host.scene.object(scene.object).layers[0].number = 3;
        late = polygonsOf(3, BONE);
        scene.useLayer(scene.layer(1, true));
        early = polygonsOf(3, lwid("FACE"));
        scene.useLayer(scene.layer(2, false));
        background = polygonsOf(1, lwid("FACE"));
        scene.tag(early[0], SURF, "Skin");
        scene.tag(late[2], SURF, "Skin");
        scene.tag(early[1], PART, "Arm");
        scene.tag(background[0], SURF, "Skin");
    }
    // Every polygon gets two points of its own, so three polygons bring six points. The foreground
    // therefore holds twelve points, numbered 0 to 11 by a selector.
    std::vector<modeller::PolygonIndex> polygonsOf(int count, LWID type)
    {
        std::vector<modeller::PolygonIndex> made;
        for (int i = 0; i < count; ++i) {
            auto a = scene.point(0, 0, float(i)), b = scene.point(1, 0, float(i));
            made.push_back(scene.polygon(type, {a, b}));
        }
        return made;
    }
    // Walks the whole scene in storage order, background included, so a wrongly selected
    // background polygon would show. File layer 3's polygons come before file layer 1's in the
    // result.
    std::vector<modeller::PolygonIndex> selected() const
    {
        std::vector<modeller::PolygonIndex> found;
        for (modeller::PolygonIndex i{0}; indexValue(i) < scene.host.scene.polygonCount(); ++i)
            if (scene.host.scene.polygon(i).selected) found.push_back(i);
        return found;
    }
    std::vector<modeller::PointIndex> selectedPoints() const
    {
        std::vector<modeller::PointIndex> found;
        for (modeller::PointIndex i{0}; indexValue(i) < scene.host.scene.pointCount(); ++i)
            if (scene.host.scene.point(i).selected) found.push_back(i);
        return found;
    }

    SceneBuilder scene;
    std::vector<modeller::PolygonIndex> late, early, background;
};

// The indices in a selector follow the host's order while the expected lists follow storage order.
// Numbers 0 to 2 are early's polygons and 3 to 5 are late's, so "pol:0,4-5" means e[0], l[1] and
// l[2], found as l[1], l[2], e[0].
TEST(Selection, SelectorsPickFromTheForegroundInHostOrder)
{
    modeller::Host host;
    LayeredScene layers(host);
    auto &e = layers.early, &l = layers.late;
    struct Case {
        const char *selector;
        std::vector<modeller::PolygonIndex> selected;
    };
    const Case cases[] = {
        {"pol:all", {l[0], l[1], l[2], e[0], e[1], e[2]}},
        {"pol:0", {e[0]}},
        {"pol:0,4-5", {l[1], l[2], e[0]}},
        {"pol:2-3", {l[0], e[2]}},
        {"pol:type=BONE", {l[0], l[1], l[2]}},
        {"pol:surf=Skin", {l[2], e[0]}},
        {"pol:part=Arm", {e[1]}},
        {"pol:surf=Bone", {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.selector);
        // All rows share one scene, so what the row before selected has to go first.
        host.scene.clearSelection();
        engine::Selector selector;
        std::string error;
        ASSERT_TRUE(engine::parseSelection(test.selector, selector, error)) << error;
        ASSERT_TRUE(engine::applySelection(host.scene, layers.scene.object, selector, true, error)) << error;
        EXPECT_EQ(layers.selected(), test.selected);
        EXPECT_TRUE(layers.selectedPoints().empty());
    }
}

TEST(Selection, DeselectNoneAndPointsAndIndicesPastTheEnd)
{
    modeller::Host host;
    LayeredScene layers(host);
    // Parses and applies in one call and returns only whether applying worked. A selector that
    // does not parse is a failure of the test at once, whichever result the caller expects.
    auto apply = [&](const char *text, bool select, std::string &error) {
        engine::Selector selector;
        EXPECT_TRUE(engine::parseSelection(text, selector, error)) << error;
        return engine::applySelection(host.scene, layers.scene.object, selector, select, error);
    };
    std::string error;
    ASSERT_TRUE(apply("pol:all", true, error));
    ASSERT_TRUE(apply("pol:type=BONE", false, error));
    EXPECT_EQ(layers.selected(), layers.early);

    // points of the foreground: layer 1's six first, then layer 3's; the background's never
    ASSERT_TRUE(apply("pnt:0,11", true, error));
    // The points are found in storage order, so the one typed last, number 11, comes first here.
    std::vector<modeller::PointIndex> points = layers.selectedPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(host.scene.point(points[0]).layer, 0u);  // the last point of file layer 3
    EXPECT_EQ(host.scene.point(points[1]).layer, 1u);  // the first point of file layer 1
    ASSERT_TRUE(apply("pnt:all", true, error));
    EXPECT_EQ(layers.selectedPoints().size(), 12u);

    // The foreground's polygons are 0 to 5, so 6 is one past the end although the scene holds a
    // seventh polygon in the background. Index 2 alone would have been taken.
    EXPECT_FALSE(apply("pol:2,6", true, error));
    EXPECT_EQ(error, "polygon index 6 is past the last one: the foreground layers hold 6 polygons");
    EXPECT_EQ(layers.selected(), layers.early);  // a bad selector changes nothing

    // "none" clears points and polygons alike, where the other selectors touch one kind.
    ASSERT_TRUE(apply("none", true, error));
    EXPECT_TRUE(layers.selected().empty());
    EXPECT_TRUE(layers.selectedPoints().empty());
}

// A polygon type is four characters, and a shorter one is filled up with blanks. Both spellings
// must give the same value, as a shell user may well leave the blank out.
TEST(Selection, APolygonTypeIsNamedWithOrWithoutItsPadding)
{
    for (const char *text : {"pol:type=PTH", "pol:type=PTH "}) {
        SCOPED_TRACE(text);
        engine::Selector selector;
        std::string error;
        ASSERT_TRUE(engine::parseSelection(text, selector, error)) << error;
        EXPECT_EQ(selector.filter, engine::Selector::Filter::Type);
        EXPECT_EQ(selector.type, lwid("PTH "));
    }
}

}  // namespace
