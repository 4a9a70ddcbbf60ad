/*
 * Checks the FixMirrorEdgeWgt command, which moves the per-polygon values of the "Edge Weight" map
 * round each selected polygon by one corner. polygon() creates a polygon together with its corner
 * weights, run() carries out the command, and weights() reads the corners back in order so that
 * they compare with a plain list. Messages and journal entries then show how many polygons were
 * changed and which scan was used. Corners without a value travel through both helpers as
 * kNoValue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::PointIndex;
using modeller::PolygonIndex;
using support::SceneBuilder;

// Stands for an absent value and is compared exactly, so no test may use -1 as a real weight.
constexpr float kNoValue = -1.0f;

class FixMirrorEdgeWgtTest : public support::ModuleTest {
protected:
    // A polygon of `type` with one new point per value; kNoValue leaves that corner without a
    // per-polygon value.
    PolygonIndex polygon(SceneBuilder &scene, LWID type, const std::vector<float> &cornerValues, bool selected)
    {
        std::vector<PointIndex> points;
        // Each polygon gets points of its own, even where positions coincide with those of another
        // polygon, so no weight is shared between polygons.
        for (size_t i = 0; i < cornerValues.size(); ++i) points.push_back(scene.point(float(i), 0, 0));
        PolygonIndex made = host->scene.addPolygon(scene.object, 0, type, points);
        host->scene.polygon(made).selected = selected;
        // Asking again for the same type and name gives the map made earlier, so the polygons of
        // one test share a single map. The map exists even if no corner receives a value.
        modeller::VMap &map = scene.vmap(WGHT, "Edge Weight", 1);
        for (size_t i = 0; i < points.size(); ++i)
            if (cornerValues[i] != kNoValue) scene.cornerValue(map, points[i], made, {cornerValues[i]});
        return made;
    }

    std::vector<float> weights(PolygonIndex polygon)
    {
        // The result is used without a null check: polygon() must have created the map before
        // weights() is called.
        const modeller::VMap *map = host->scene.findVMap(0, WGHT, "Edge Weight");
        std::vector<float> found;
        for (uint32_t corner = 0; corner < host->scene.polygon(polygon).cornerCount; ++corner) {
            const float *value = map->cornerValue(host->scene, host->scene.cornerPoint(polygon, corner), polygon);
            // An absent value stays distinct from a stored 0, which matters because the command
            // fills gaps with 0.
            found.push_back(value ? *value : kNoValue);
        }
        return found;
    }
};

TEST_F(FixMirrorEdgeWgtTest, RotatesTheSelectedPolygonsOneCornerAlongOnEveryBuild)
{
    // 997 and 998 lie on either side of the switch to the fast scan; 3100 shows that this command
    // keeps using it on late builds.
    for (uint32_t hostBuild : {997u, 998u, 3100u}) {
        SCOPED_TRACE(hostBuild);
        resetHost();
        host->setBuild(hostBuild);
        SceneBuilder scene(*host);
        auto two = polygon(scene, FACE, {1, 2}, true);
        auto four = polygon(scene, PTCH, {1, 2, 3, 4}, true);
        // One value is enough for the whole polygon to be rewritten, with gaps read as 0. Corner i
        // takes the value of corner i + 1, so the 5 moves from corner 2 to corner 1, and the other
        // three corners end up holding a real 0.
        auto secondOnly = polygon(scene, SUBD, {kNoValue, kNoValue, 5, kNoValue}, true);
        auto skelegon = polygon(scene, BONE, {1, 2}, true);
        auto unselected = polygon(scene, FACE, {1, 2, 3}, false);
        EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
        EXPECT_EQ(weights(two), (std::vector<float>{2, 1}));
        EXPECT_EQ(weights(four), (std::vector<float>{2, 3, 4, 1}));
        EXPECT_EQ(weights(secondOnly), (std::vector<float>{0, 5, 0, 0}));
        EXPECT_EQ(weights(skelegon), (std::vector<float>{1, 2}));
        EXPECT_EQ(weights(unselected), (std::vector<float>{1, 2, 3}));
        // The 3 counts two, four and secondOnly. The skelegon is selected but left out by its
        // type, and the last triangle is not selected.
        EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"info: Changed 3 poly / Edge Weight"});
        EXPECT_LT(host->find("info"), host->find("done"));
        EXPECT_EQ(doneDetail(), "0, 0");
        EXPECT_EQ(host->journal[host->find("editBegin")].detail, "0, 0, 2");
        bool fast = hostBuild >= 998;
        EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
        EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
    }
}

TEST_F(FixMirrorEdgeWgtTest, SecondRunRotatesAgain)
{
    SceneBuilder scene(*host);
    auto four = polygon(scene, FACE, {1, 2, 3, 4}, true);
    EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
    EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
    // The second run starts from what the first one wrote: {1, 2, 3, 4} becomes {2, 3, 4, 1} and
    // then {3, 4, 1, 2}. The command keeps no mark of polygons it has already turned.
    EXPECT_EQ(weights(four), (std::vector<float>{3, 4, 1, 2}));
}

TEST_F(FixMirrorEdgeWgtTest, CornerCountsAtTheEdges)
{
    struct Case {
        const char *what;
        size_t corners;
        bool rewritten;
    };
    // past the working buffer a polygon is skipped rather than handled in part
    const Case cases[] = {{"one corner", 1, true}, {"1024 corners", 1024, true}, {"1025 corners", 1025, false}};
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        host->journaling = false;
        SceneBuilder scene(*host);
        std::vector<float> before(one.corners);
        // Values start at 7 and differ at each corner, so neither a gap filled with 0 nor a shift
        // by the wrong distance can pass unnoticed.
        for (size_t i = 0; i < one.corners; ++i) before[i] = float(i + 7);
        auto made = polygon(scene, FACE, before, true);
        EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
        std::vector<float> expected = before;
        // With a single corner the rotation changes nothing, yet the polygon still counts as
        // changed in the message. With 1024 corners the last one receives the 7 of corner 0.
        if (one.rewritten) std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        EXPECT_EQ(weights(made), expected);
        EXPECT_EQ(support::messageTexts(*host),
                  std::vector<std::string>{one.rewritten ? "info: Changed 1 poly / Edge Weight"
                                                         : "info: Not assigned / Edge Weight"});
    }
}

TEST_F(FixMirrorEdgeWgtTest, NeedsAWeightMapOfExactlyThatName)
{
    struct Case {
        LWID type;
        const char *name;
    };
    // The names differ in case, by a longer tail and by a missing last letter; the last entry has
    // the right name under the wrong type.
    for (const Case &one : {Case{WGHT, "edge weight"}, Case{WGHT, "Edge Weight 2"}, Case{WGHT, "Edge Weigh"},
                            Case{NORM, "Edge Weight"}}) {
        SCOPED_TRACE(one.name);
        resetHost();
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0);
        auto line = scene.face({a, b}, true);
        modeller::VMap &map = scene.vmap(one.type, one.name, 1);
        scene.cornerValue(map, a, line, {1});
        EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
        EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"warning: Not found Edge Weight"});
        EXPECT_EQ(host->count("editBegin"), 0u);
        // b started without a value. Had the command accepted the map, b would now hold the 1 from
        // corner a.
        EXPECT_EQ(support::values(map.cornerValue(host->scene, b, line), 1), std::vector<float>{});
    }
}

TEST_F(FixMirrorEdgeWgtTest, PointValuesAloneAreNotAssigned)
{
    SceneBuilder scene(*host);
    // Creates the map but gives it no corner values, so only the point values added next could
    // mislead the command.
    auto made = polygon(scene, FACE, {kNoValue, kNoValue, kNoValue}, true);
    modeller::VMap &map = scene.vmap(WGHT, "Edge Weight", 1);
    for (uint32_t corner = 0; corner < 3; ++corner) scene.pointValue(map, host->scene.cornerPoint(made, corner), {1});
    EXPECT_EQ(run("FixMirrorEdgeWgt"), 0);
    EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"info: Not assigned / Edge Weight"});
    EXPECT_EQ(doneDetail(), "4, 0");
    EXPECT_EQ(weights(made), (std::vector<float>{kNoValue, kNoValue, kNoValue}));
}

TEST_F(FixMirrorEdgeWgtTest, MissingServicesOrRefusedEditGiveTwo)
{
    for (const char *what : {LWMESSAGEFUNCS_GLOBAL, LWOBJECTFUNCS_GLOBAL, "editBegin"}) {
        SCOPED_TRACE(what);
        resetHost();
        SceneBuilder scene(*host);
        auto made = polygon(scene, FACE, {1, 2}, true);
        std::string refused = what;
        if (refused == "editBegin") host->faults.refuse = [](std::string_view call) { return call == "editBegin"; };
        else host->faults.withheld.insert(refused);
        EXPECT_EQ(run("FixMirrorEdgeWgt"), 2);
        EXPECT_TRUE(host->messages.empty());
        // A completed run would have swapped the two weights to {2, 1}.
        EXPECT_EQ(weights(made), (std::vector<float>{1, 2}));
    }
}

}  // namespace
