#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::Host;
using modeller::PolygonIndex;
using modeller::Vec3f;
using support::SceneBuilder;

// Up from a skelegon along +X: the cross products leave x as a negative zero, which "%.8f" prints
// with its sign; the text is kept as the arithmetic gives it.
const char *const kUpFromX = "-0.00000000 1.00000000 0.00000000";
const char *const kZero = "0.00000000 0.00000000 0.00000000";

class SetPTagBoneUpTest : public support::ModuleTest {
protected:
    PolygonIndex skelegon(SceneBuilder &scene, Vec3f start, Vec3f end, bool selected = true)
    {
        auto first = scene.point(start.x, start.y, start.z), second = scene.point(end.x, end.y, end.z);
        return scene.polygon(BONE, {first, second}, selected);
    }

    // `count` selected skelegons along +X, side by side on the X axis, so that +X is parallel to
    // all of them and a point above the axis gives each the same up vector.
    std::vector<PolygonIndex> skelegonsAlongX(SceneBuilder &scene, int count)
    {
        std::vector<PolygonIndex> made;
        for (int i = 0; i < count; ++i) made.push_back(skelegon(scene, {2.0f * i, 0, 0}, {2.0f * i + 1, 0, 0}));
        return made;
    }

    std::string boneUp(PolygonIndex polygon)
    {
        const char *text = host->scene.tagText(polygon, BNUP);
        return text ? text : "-";
    }
};

// The worked examples and the degenerate cases, each a single selected skelegon and at most one
// selected reference point.
TEST_F(SetPTagBoneUpTest, WritesTheBoneUpTextToTheLastDigit)
{
    struct Case {
        const char *what;
        Vec3f start, end;
        std::optional<Vec3f> ref;
        const char *argument;
        const char *expected;
    };
    const Case cases[] = {
        {"aimed at a point", {0, 0, 0}, {1, 1, 0}, Vec3f{0, 1, 0}, "", "-0.70710678 0.70710678 0.00000000"},
        {"axis X", {0, 0, 0}, {0, 1, 0}, std::nullopt, "X", "1.00000000 0.00000000 0.00000000"},
        {"axis Z", {0, 0, 0}, {0, 1, 1}, std::nullopt, "Z", "0.00000000 -0.70710678 0.70710678"},
        {"axis Y, along X", {0, 0, 0}, {2, 0, 0}, std::nullopt, "", kUpFromX},
        {"below, along X", {0, 0, 0}, {2, 0, 0}, Vec3f{1, -3, 0}, "", "0.00000000 -1.00000000 0.00000000"},
        {"parallel to +Y", {0, 0, 0}, {0, 1, 0}, std::nullopt, "", kZero},
        {"parallel to +X", {1, 2, 3}, {5, 2, 3}, std::nullopt, "X", kZero},
        {"point on the line", {0, 0, 0}, {1, 0, 0}, Vec3f{3, 0, 0}, "", kZero},
        {"point behind the start", {0, 0, 0}, {1, 1, 1}, Vec3f{-2, -2, -2}, "", kZero},
        {"coinciding points, axis", {1, 1, 1}, {1, 1, 1}, std::nullopt, "X", kZero},
        {"coinciding points, point", {1, 1, 1}, {1, 1, 1}, Vec3f{0, 5, 0}, "", kZero},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        resetHost();
        SceneBuilder scene(*host);
        PolygonIndex bone = skelegon(scene, test.start, test.end);
        if (test.ref) scene.point(test.ref->x, test.ref->y, test.ref->z, true);
        EXPECT_EQ(run("Set_PTagBoneUp", test.argument), 0);
        EXPECT_EQ(boneUp(bone), test.expected);
        ASSERT_EQ(host->messages.size(), 1u);
        EXPECT_EQ(host->messages[0].kind, modeller::MessageKind::Info);
    }
}

// The skelegon's own start or end point, selected, is a reference on its line.
TEST_F(SetPTagBoneUpTest, OwnEndPointAsReferenceGivesTheZeroVector)
{
    for (bool useEnd : {false, true}) {
        SCOPED_TRACE(useEnd ? "end" : "start");
        resetHost();
        SceneBuilder scene(*host);
        PolygonIndex bone = skelegon(scene, {0, 0, 0}, {1, 2, 3});
        host->scene.point(host->scene.cornerPoint(bone, useEnd ? 1 : 0)).selected = true;
        EXPECT_EQ(run("Set_PTagBoneUp"), 0);
        EXPECT_EQ(boneUp(bone), kZero);
    }
}

TEST_F(SetPTagBoneUpTest, AxisComesFromTheWholeArgument)
{
    struct Case {
        const char *argument;
        const char *message;
        const char *expected;
    };
    // a skelegon along (1, 1, 1): each axis gives its own perpendicular
    const Case cases[] = {
        {"X", "Set +X to BNUP.", "0.81649658 -0.40824829 -0.40824829"},
        {"Z", "Set +Z to BNUP.", "-0.40824829 -0.40824829 0.81649658"},
        {"", "Set +Y to BNUP.", "-0.40824829 0.81649658 -0.40824829"},
        {"Y", "Set +Y to BNUP.", "-0.40824829 0.81649658 -0.40824829"},
        {"x", "Set +Y to BNUP.", "-0.40824829 0.81649658 -0.40824829"},
        {"X ", "Set +Y to BNUP.", "-0.40824829 0.81649658 -0.40824829"},
        {"XZ", "Set +Y to BNUP.", "-0.40824829 0.81649658 -0.40824829"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::string("\"") + test.argument + "\"");
        resetHost();
        SceneBuilder scene(*host);
        PolygonIndex bone = skelegon(scene, {0, 0, 0}, {1, 1, 1});
        EXPECT_EQ(run("Set_PTagBoneUp", test.argument), 0);
        EXPECT_EQ(boneUp(bone), test.expected);
        EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{std::string("info: ") + test.message});
    }
}

// The i-th selected point goes with the i-th selected skelegon, whatever their distances: each
// point here lies next to the other skelegon. A selected face between them takes no tag.
TEST_F(SetPTagBoneUpTest, PairsPointsWithSkelegonsInScanOrder)
{
    for (uint32_t hostBuild : {997u, 998u}) {
        SCOPED_TRACE(hostBuild);
        resetHost();
        host->setBuild(hostBuild);
        SceneBuilder scene(*host);
        PolygonIndex low = skelegon(scene, {0, 0, 0}, {1, 0, 0});
        auto a = scene.point(0, 0, 5), b = scene.point(1, 0, 5), c = scene.point(0, 1, 5);
        PolygonIndex face = scene.face({a, b, c}, true);
        PolygonIndex high = skelegon(scene, {0, 10, 0}, {1, 10, 0});
        scene.point(0, 11, 0, true);
        scene.point(0, -1, 0, true);
        EXPECT_EQ(run("Set_PTagBoneUp", "X"), 0);
        EXPECT_EQ(boneUp(low), kUpFromX);
        EXPECT_EQ(boneUp(high), "0.00000000 -1.00000000 0.00000000");
        EXPECT_EQ(boneUp(face), "-");
        bool fast = hostBuild >= 998;
        EXPECT_EQ(host->count("fastPolyScan") + host->count("fastPointScan"), fast ? 2u : 0u);
        EXPECT_EQ(host->count("polyScan") + host->count("pointScan"), fast ? 0u : 2u);
        // the build, which chooses the scans, is read before the edit opens
        size_t productInfo = host->find("global");
        while (productInfo != Host::npos && host->journal[productInfo].detail != "\"Product Info\"")
            productInfo = host->find("global", productInfo + 1);
        EXPECT_LT(productInfo, host->find("editBegin"));
    }
}

// Points selected: the argument is never read, so "X" (parallel to every skelegon here, which
// would give the zero vector) changes nothing. Messages come before done, which keeps.
TEST_F(SetPTagBoneUpTest, CountsChooseTheWay)
{
    struct Case {
        int skelegons;
        int points;
        const char *message;
        const char *expected;
    };
    const Case cases[] = {
        {1, 1, "info: Set to BNUP. / done.", kUpFromX},
        {3, 3, "info: Set to BNUP. / done.", kUpFromX},
        {3, 1, "info: Set 1UpVec to BNUP. / done.", kUpFromX},
        {3, 2, "warning: Pol&Pnt Mismatch. pol(3):pnt(2)", "-"},
        {2, 0, "info: Set +X to BNUP.", kZero},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::to_string(test.skelegons) + " skelegons, " + std::to_string(test.points) + " points");
        resetHost();
        SceneBuilder scene(*host);
        std::vector<PolygonIndex> bones = skelegonsAlongX(scene, test.skelegons);
        for (int i = 0; i < test.points; ++i) scene.point(2.0f * i, 5, 0, true);
        EXPECT_EQ(run("Set_PTagBoneUp", "X"), 0);
        for (PolygonIndex bone : bones) EXPECT_EQ(boneUp(bone), test.expected);
        ASSERT_EQ(support::messageTexts(*host), std::vector<std::string>{test.message});
        EXPECT_LT(host->find(host->messages[0].kind == modeller::MessageKind::Info ? "info" : "warning"),
                  host->find("done"));
        EXPECT_EQ(doneDetail(), "0, 0");
    }
}

// No skelegon to work on: the edit is abandoned before the warning.
TEST_F(SetPTagBoneUpTest, NeedsASelectedSkelegon)
{
    struct Case {
        const char *what;
        bool selectFace;
        bool selectPoint;
    };
    const Case cases[] = {{"nothing selected", false, false}, {"only a point", false, true}, {"only a face", true, true}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        resetHost();
        SceneBuilder scene(*host);
        PolygonIndex bone = skelegon(scene, {0, 0, 0}, {1, 0, 0}, false);
        auto a = scene.point(0, 0, 0, test.selectPoint), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        PolygonIndex face = scene.face({a, b, c}, test.selectFace);
        size_t allocationsBefore = faults.allocations();
        EXPECT_EQ(run("Set_PTagBoneUp"), 0);
        EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"warning: need skelegon"});
        EXPECT_LT(host->find("done"), host->find("warning"));
        EXPECT_EQ(doneDetail(), "4, 0");
        EXPECT_EQ(boneUp(bone), "-");
        EXPECT_EQ(boneUp(face), "-");
        EXPECT_EQ(host->count("polTag"), 0u);
        if (!test.selectFace && counted()) {
            EXPECT_EQ(faults.allocations(), allocationsBefore) << "no list without a selected polygon";
        }
    }
}

TEST_F(SetPTagBoneUpTest, MissingMessageServiceOrRefusedEditGivesTwo)
{
    SceneBuilder scene(*host);
    PolygonIndex bone = skelegon(scene, {0, 0, 0}, {1, 0, 0});
    host->faults.withheld.insert(LWMESSAGEFUNCS_GLOBAL);
    EXPECT_EQ(run("Set_PTagBoneUp"), 2);
    EXPECT_EQ(host->count("editBegin"), 0u);

    host->faults.withheld.clear();
    host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
    EXPECT_EQ(run("Set_PTagBoneUp"), 2);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(boneUp(bone), "-");
}

// A skelegon with one point, or whose end the edit cannot reach (it lies in a background layer),
// keeps its tag; the others are still written.
TEST_F(SetPTagBoneUpTest, SkelegonsThatCannotBeReadAreSkipped)
{
    for (bool withPoint : {false, true}) {
        SCOPED_TRACE(withPoint ? "aimed at a point" : "axis");
        resetHost();
        SceneBuilder scene(*host);
        PolygonIndex good = skelegon(scene, {0, 0, 0}, {1, 0, 0});
        PolygonIndex single = scene.polygon(BONE, {scene.point(0, 0, 0)}, true);
        auto start = scene.point(0, 0, 0);
        scene.layer(1, false);
        auto hidden = scene.point(1, 0, 0);
        scene.useLayer(0);
        PolygonIndex reachingOut = scene.polygon(BONE, {start, hidden}, true);
        scene.tag(single, BNUP, "old");
        scene.tag(reachingOut, BNUP, "old");
        if (withPoint) scene.point(0, 5, 0, true);
        EXPECT_EQ(run("Set_PTagBoneUp"), 0);
        EXPECT_EQ(boneUp(good), kUpFromX);
        EXPECT_EQ(boneUp(single), "old");
        EXPECT_EQ(boneUp(reachingOut), "old");
        EXPECT_EQ(doneDetail(), "0, 0");
    }
}

// A host whose scans disagree with its counts: what a scan delivers beyond the count is not
// stored and the command goes on with the rest, so an extra skelegon keeps its tag and an extra
// point turns a pairing into one point for all; points counted but not delivered leave the axis.
TEST_F(SetPTagBoneUpTest, ScanThatDisagreesWithTheCount)
{
    struct Case {
        const char *what;
        int skelegons, faces, points, skew;
        std::vector<std::string> messages;
        std::vector<std::string> expected;  // per skelegon, in the order made
        const char *done;
    };
    const Case cases[] = {
        {"more skelegons than counted", 2, 0, 0, -1, {"info: Set +Y to BNUP."}, {kUpFromX, "-"}, "0, 0"},
        {"more points than counted", 2, 1, 2, -1, {"info: Set 1UpVec to BNUP. / done."}, {kUpFromX, kUpFromX}, "0, 0"},
        {"points counted, none delivered", 1, 0, 0, 1, {"info: Set +Y to BNUP."}, {kUpFromX}, "0, 0"},
        {"polygons counted, none delivered", 0, 0, 0, 2, {"warning: need skelegon"}, {}, "4, 0"},
    };
    for (uint32_t hostBuild : {997u, 998u}) {
        for (const Case &test : cases) {
            SCOPED_TRACE(std::to_string(hostBuild) + ": " + test.what);
            resetHost();
            host->setBuild(hostBuild);
            host->faults.selectedCountSkew = test.skew;
            SceneBuilder scene(*host);
            std::vector<PolygonIndex> bones = skelegonsAlongX(scene, test.skelegons);
            for (int i = 0; i < test.faces; ++i) scene.face({scene.point(0, 0, 1), scene.point(1, 0, 1), scene.point(0, 1, 1)}, true);
            for (int i = 0; i < test.points; ++i) scene.point(2.0f * i, 5, 0, true);
            EXPECT_EQ(run("Set_PTagBoneUp"), 0);
            std::vector<std::string> written;
            for (PolygonIndex bone : bones) written.push_back(boneUp(bone));
            EXPECT_EQ(written, test.expected);
            EXPECT_EQ(support::messageTexts(*host), test.messages);
            EXPECT_EQ(doneDetail(), test.done);
        }
    }
}

TEST_F(SetPTagBoneUpTest, EveryFailureAbandonsTheEditAndLeaksNothing)
{
    forEachFault(
        [&](int64_t) {
            SceneBuilder scene(*host);
            std::vector<PolygonIndex> bones = skelegonsAlongX(scene, 2);
            scene.point(0, 5, 0, true);
            scene.point(2, 5, 0, true);
            int result = run("Set_PTagBoneUp");
            if (!faults.fired()) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(boneUp(bones[1]), kUpFromX);
                return;
            }
            SCOPED_TRACE(faults.firedAt());
            for (PolygonIndex bone : bones) EXPECT_EQ(boneUp(bone), "-");
            expectEditAbandonedAtFault(result);
            if (faults.firedAt() == "allocation") {
                EXPECT_LT(host->find("done"), host->find("error"));
            }
        },
        true);
}

}  // namespace
