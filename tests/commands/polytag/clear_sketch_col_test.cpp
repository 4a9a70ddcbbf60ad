/*
 * Runs the Clear_SketchCol command against a simulated host and checks both what the scene holds
 * afterwards and how the command got there. The tests fill a scene, set the host's build or faults
 * if needed, run the command and read the tags back. The host's journal then shows which scan was
 * used, how many tags were written, in what order services were requested and how the edit was
 * closed.
 */
#include <gtest/gtest.h>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using support::SceneBuilder;

class ClearSketchColTest : public support::ModuleTest {
protected:
    // Three quads: 0 selected with a colour, 1 selected without one, 2 unselected with a colour.
    void build()
    {
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0), d = scene.point(0, 1, 0);
        // The three quads share the same four points, so only selection and tags tell them apart.
        colouredSelected = scene.face({a, b, c, d}, true);
        plainSelected = scene.face({a, b, c, d}, true);
        colouredUnselected = scene.face({a, b, c, d}, false);
        scene.tag(colouredSelected, COLR, "DkBlu");
        scene.tag(colouredSelected, SURF, "Skin");
        scene.tag(colouredSelected, PART, "Arm");
        scene.tag(colouredUnselected, COLR, "Red");
    }
    // Null means the polygon has no colour tag, which is how the tests recognise a removal.
    const char *colour(modeller::PolygonIndex polygon) { return host->scene.tagText(polygon, COLR); }

    modeller::PolygonIndex colouredSelected{}, plainSelected{}, colouredUnselected{};
};

TEST_F(ClearSketchColTest, RemovesTheColourOfSelectedPolygonsOnly)
{
    // The fast scan is expected from 998 to 2518 inclusive: 997 and 2519 lie just outside that
    // range, 998 and 2518 are its ends, and 3100 is far past it.
    for (uint32_t hostBuild : {997u, 998u, 2518u, 2519u, 3100u}) {
        SCOPED_TRACE(hostBuild);
        resetHost();
        host->setBuild(hostBuild);
        build();
        EXPECT_EQ(run("Clear_SketchCol"), 0);
        EXPECT_EQ(colour(colouredSelected), nullptr);
        EXPECT_STREQ(colour(colouredUnselected), "Red");
        EXPECT_STREQ(host->scene.tagText(colouredSelected, SURF), "Skin");
        EXPECT_STREQ(host->scene.tagText(colouredSelected, PART), "Arm");
        // a polygon without a colour is asked, never written
        EXPECT_EQ(host->count("polTag"), 1u);
        bool fast = hostBuild >= 998 && hostBuild <= 2518;
        EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
        EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
        // An assertion, because the next line indexes the journal with this position.
        ASSERT_NE(host->find("done"), modeller::Host::npos);
        EXPECT_EQ(host->journal[host->find("done")].detail, "0, 1");
        EXPECT_TRUE(host->messages.empty());
    }
}

TEST_F(ClearSketchColTest, NothingSelectedStillClosesTheEditKeeping)
{
    SceneBuilder scene(*host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0);
    auto polygon = scene.face({a, b, c});
    scene.tag(polygon, COLR, "DkBlu");
    EXPECT_EQ(run("Clear_SketchCol"), 0);
    EXPECT_STREQ(colour(polygon), "DkBlu");
    EXPECT_EQ(host->count("polTag"), 0u);
    EXPECT_EQ(host->journal.back().call, "done");
    // The same arguments as after a real removal: closing does not depend on whether a tag
    // changed.
    EXPECT_EQ(host->journal.back().detail, "0, 1");
}

TEST_F(ClearSketchColTest, RefusedEditGivesThreeAndTouchesNothing)
{
    build();
    host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
    EXPECT_EQ(run("Clear_SketchCol"), 3);
    EXPECT_STREQ(colour(colouredSelected), "DkBlu");
    // No service is requested before the edit is open, and a refused edit leaves nothing to close.
    EXPECT_EQ(host->count("global"), 0u);
    EXPECT_EQ(host->count("done"), 0u);
}

TEST_F(ClearSketchColTest, NeedsNoMessageService)
{
    build();
    host->faults.withheld.insert(LWMESSAGEFUNCS_GLOBAL);
    EXPECT_EQ(run("Clear_SketchCol"), 0);
    EXPECT_EQ(colour(colouredSelected), nullptr);
    // "Product Info" is the only service it asks for, after the edit is open
    ASSERT_EQ(host->count("global"), 1u);
    EXPECT_GT(host->find("global"), host->find("MeshEditBegin"));
    EXPECT_EQ(host->journal[host->find("global")].detail, "\"Product Info\"");
}

}  // namespace
