#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::Host;
using modeller::PolygonIndex;
using support::SceneBuilder;

class SelBoneWGHTTest : public support::ModuleTest {
protected:
    PolygonIndex skelegon(SceneBuilder &scene, const char *weightMap, bool selected = true)
    {
        PolygonIndex bone = scene.polygon(BONE, {scene.point(0, 0, 0), scene.point(0, 1, 0)}, selected);
        if (weightMap) scene.tag(bone, BNWT, weightMap);
        return bone;
    }

    PolygonIndex face(SceneBuilder &scene, bool selected)
    {
        return scene.face({scene.point(0, 0, 0), scene.point(1, 0, 0), scene.point(0, 1, 0)}, selected);
    }

    size_t writes() const
    {
        return host->count("polTag") + host->count("polSurf") + host->count("pntVMap") + host->count("pntVPMap");
    }
};

// Every way the command stops. The mesh is read only: nothing is written on any path, and any
// edit it opened is abandoned.
TEST_F(SelBoneWGHTTest, StopsWithItsMessages)
{
    struct Case {
        const char *what;
        bool weightMaps;
        bool selectSkelegon;
        bool selectFace;
        const char *weightMap;  // the skelegon's BNWT text
        std::vector<std::string> messages;
        bool messageBeforeDone;
    };
    const Case cases[] = {
        {"no weight map", false, true, false, "Arm", {"info: Not found WeightMap"}, false},
        {"nothing selected", true, false, false, "Arm", {"warning: Need Select"}, true},
        {"only a face selected", true, false, true, "Arm", {"warning: Not found Skelegon"}, true},
        {"skelegon without BNWT", true, true, false, nullptr, {"warning: Not assigned WeightMap"}, false},
        {"no map of that name", true, true, false, "Leg", {}, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        resetHost();
        SceneBuilder scene(*host);
        if (test.weightMaps) scene.vmap(WGHT, "Arm", 1);
        face(scene, test.selectFace);
        skelegon(scene, test.weightMap, test.selectSkelegon);
        EXPECT_EQ(run("Sel_BoneWGHT"), 0);
        EXPECT_EQ(support::messageTexts(*host), test.messages);
        EXPECT_EQ(host->currentWeightMap, "");
        EXPECT_EQ(writes(), 0u);
        if (!test.weightMaps) {
            EXPECT_EQ(host->count("editBegin"), 0u);
            continue;
        }
        ASSERT_EQ(host->count("done"), 1u);
        EXPECT_EQ(host->journal[host->find("done")].detail, "4, 0");
        if (!test.messages.empty()) {
            size_t message = host->find(test.messages[0].substr(0, test.messages[0].find(':')));
            EXPECT_EQ(message < host->find("done"), test.messageBeforeDone);
        }
        // the host command runs only once the edit is closed
        if (host->count("execute")) {
            EXPECT_GT(host->find("execute"), host->find("done"));
        }
    }
}

TEST_F(SelBoneWGHTTest, MissingServicesOrRefusedEditGiveTwo)
{
    const char *const services[] = {LWMESSAGEFUNCS_GLOBAL, LWOBJECTFUNCS_GLOBAL, nullptr};
    for (const char *withheld : services) {
        SCOPED_TRACE(withheld ? withheld : "edit refused");
        resetHost();
        SceneBuilder scene(*host);
        scene.vmap(WGHT, "Arm", 1);
        skelegon(scene, "Arm");
        if (withheld) host->faults.withheld.insert(withheld);
        else host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
        EXPECT_EQ(run("Sel_BoneWGHT"), 2);
        EXPECT_TRUE(host->messages.empty());
        EXPECT_EQ(host->count("done"), 0u);
        EXPECT_EQ(host->currentWeightMap, "");
        if (withheld) {
            EXPECT_EQ(host->count("editBegin"), 0u);
        }
    }
}

// The name goes to the host exactly as the tag holds it, spaces and all, and is read after the
// edit is closed: the host keeps tag texts for the scene's life, so the text the command was
// handed is still the tag's own storage when "Selected" is shown.
TEST_F(SelBoneWGHTTest, SelectsTheMapTheSkelegonNames)
{
    const char *const name = "  Upper Arm Weight, left side ";
    SceneBuilder scene(*host);
    scene.vmap(WGHT, "Other", 1);
    scene.vmap(WGHT, name, 1);
    PolygonIndex bone = skelegon(scene, name);
    const char *tagText = scene.tag(bone, BNWT);
    size_t allocationsBefore = faults.allocations();

    EXPECT_EQ(run("Sel_BoneWGHT", "ignored"), 0);
    EXPECT_EQ(host->currentWeightMap, name);
    EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{std::string("info: Selected / ") + name});
    EXPECT_EQ(host->scene.tagText(bone, BNWT), tagText);
    EXPECT_STREQ(tagText, name);

    ASSERT_NE(host->find("lookup"), Host::npos);
    EXPECT_EQ(host->journal[host->find("lookup")].detail, "\"SELECTVMAP\"");
    ASSERT_NE(host->find("execute"), Host::npos);
    EXPECT_EQ(host->journal[host->find("execute")].detail, std::string("1, 2, \"WGHT\", \"") + name + "\", 1, null");
    EXPECT_LT(host->find("done"), host->find("lookup"));
    EXPECT_LT(host->find("execute"), host->find("info"));
    EXPECT_EQ(writes(), 0u);
    EXPECT_EQ(faults.allocations(), allocationsBefore);
}

// The first selected skelegon in the host's order decides, behind other selected polygons and
// across layers (the host visits layers by number, not by when they were made); the scan is plain
// on every build.
TEST_F(SelBoneWGHTTest, FirstSelectedSkelegonDecides)
{
    for (uint32_t hostBuild : {997u, 998u, 3100u}) {
        SCOPED_TRACE(hostBuild);
        resetHost();
        host->setBuild(hostBuild);
        SceneBuilder scene(*host);
        scene.vmap(WGHT, "Arm", 1);
        scene.vmap(WGHT, "Leg", 1);
        scene.layer(4, true);
        skelegon(scene, "Leg");
        scene.useLayer(0);
        face(scene, true);
        skelegon(scene, "Spine", false);
        skelegon(scene, "Arm");
        EXPECT_EQ(run("Sel_BoneWGHT"), 0);
        EXPECT_EQ(host->currentWeightMap, "Arm");
        EXPECT_EQ(detailOf("scanStopped"), "4");  // at Arm: the Leg skelegon after it is never visited
        EXPECT_EQ(host->count("polyScan"), 1u);
        EXPECT_EQ(host->count("fastPolyScan"), 0u);
        EXPECT_EQ(host->count("polyTag"), 1u);
    }
}

}  // namespace
