#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::Host;
using modeller::PanelAnswer;
using modeller::PointIndex;
using modeller::PolygonIndex;
using modeller::VMap;
using support::SceneBuilder;
using support::messageTexts;
using support::values;

using Values = std::vector<float>;

const Values kOldRgb = {9, 9, 9};
const Values kOldRgba = {9, 9, 9, 9};

// The map a case chooses, by the command that picks it.
struct Choice {
    const char *command;
    LWID type;
    const char *name;
    int dimension;
};

const Choice kTint = {"CpyVC_RGBMap", RGB_, "Tint", 3};
const Choice kPaint = {"CpyVC_RGBAMap", RGBA, "Paint", 4};

class CopyVertColTest : public support::ModuleTest {
protected:
    // Each object has one colour map of each type, so entry 0 of the picker is the one.
    void choose(const Choice &choice)
    {
        host->answers.push_back(PanelAnswer::untouched());
        ASSERT_EQ(run(choice.command), 0);
        ASSERT_EQ(messageTexts(*host), std::vector<std::string>{std::string("info: ") + choice.name});
        host->clearRecords();
    }

    void addMaps(SceneBuilder &scene)
    {
        tint = &scene.vmap(RGB_, "Tint", 3);
        paint = &scene.vmap(RGBA, "Paint", 4);
    }

    VMap &map(const Choice &choice) { return choice.type == RGB_ ? *tint : *paint; }
    Values old(const Choice &choice) { return choice.dimension == 3 ? kOldRgb : kOldRgba; }

    // Points in storage order: target 0, unselected 1, target 2 and the source 3, selected last.
    void buildPoints(bool sourceHasValue = true)
    {
        SceneBuilder scene(*host);
        addMaps(scene);
        points = {scene.point(0, 0, 0, true), scene.point(1, 0, 0), scene.point(2, 0, 0, true),
                  scene.point(3, 0, 0, true)};
        for (int i = 0; i < 3; ++i) {
            scene.pointValue(*tint, points[i], {9, 9, 9});
            scene.pointValue(*paint, points[i], {9, 9, 9, 9});
        }
        if (sourceHasValue) {
            scene.pointValue(*tint, points[3], {0.25f, 0.5f, 0.75f});
            scene.pointValue(*paint, points[3], {0.25f, 0.5f, 0.75f, 1});
        }
        host->selectionMode = LWM_MODE_POINT;
    }

    Values pointValue(const Choice &choice, PointIndex point)
    {
        return values(map(choice).pointValue(point), choice.dimension);
    }

    Values cornerValue(const Choice &choice, PointIndex point, PolygonIndex polygon)
    {
        return values(map(choice).cornerValue(host->scene, point, polygon), choice.dimension);
    }

    VMap *tint = nullptr;
    VMap *paint = nullptr;
    std::vector<PointIndex> points;
};

TEST_F(CopyVertColTest, PointModeCopiesTheLastPointsValueToTheOthers)
{
    struct Case {
        Choice choice;
        uint32_t build;
        Values copied;
    } cases[] = {
        {kTint, 997, {0.25f, 0.5f, 0.75f}},
        {kTint, 998, {0.25f, 0.5f, 0.75f}},
        {kPaint, 997, {0.25f, 0.5f, 0.75f, 1}},
        {kPaint, 998, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.choice.name) + " " + std::to_string(c.build));
        resetHost();
        buildPoints();
        choose(c.choice);
        host->setBuild(c.build);
        EXPECT_EQ(run("Copy_VertCol"), 0);

        // the first two delivered take the third's value; the unselected point and the source
        // keep theirs, and the other colour map is left alone
        EXPECT_EQ(pointValue(c.choice, points[0]), c.copied);
        EXPECT_EQ(pointValue(c.choice, points[2]), c.copied);
        EXPECT_EQ(pointValue(c.choice, points[1]), old(c.choice));
        EXPECT_EQ(pointValue(c.choice, points[3]), c.copied);
        const Choice &other = c.choice.type == RGB_ ? kPaint : kTint;
        EXPECT_EQ(pointValue(other, points[0]), old(other));

        // every write carries the map and its dimension
        EXPECT_EQ(host->count("pntVMap"), 2u);
        std::string map = modeller::lwidText(c.choice.type) + ", \"" + c.choice.name + "\", " +
                          std::to_string(c.choice.dimension);
        EXPECT_EQ(detailOf("pointVSet"), map.substr(0, map.rfind(", ")));
        EXPECT_NE(detailOf("pntVMap").find(map), std::string::npos) << detailOf("pntVMap");
        EXPECT_EQ(detailOf("editBegin"), "0, 0, 2");
        EXPECT_EQ(host->count("pointVGet"), 1u);
        EXPECT_EQ(host->count(c.build > 997 ? "fastPointScan" : "pointScan"), 1u);
        EXPECT_EQ(host->count(c.build > 997 ? "pointScan" : "fastPointScan"), 0u);

        // the edit is kept, then the map is named
        EXPECT_EQ(detailOf("done"), "0, 1");
        EXPECT_LT(host->find("done"), host->find("info"));
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{std::string("info: ") + c.choice.name});
    }
}

// Polygons in storage order: target A shares point c with the source, the unselected U, target B,
// then the source S (selected last). Point a, S's first corner, has its own value, and in some
// cases a different value on S.
TEST_F(CopyVertColTest, PolygonModeWritesTheSourcesFirstCornerOnEveryCornerOfTheOthers)
{
    struct Case {
        Choice choice;
        bool cornerValueOnSource;
        uint32_t build;
    } cases[] = {
        {kTint, true, 998},
        {kTint, false, 997},
        {kPaint, true, 997},
        {kPaint, false, 998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.choice.name) + (c.cornerValueOnSource ? " corner " : " point ") +
                     std::to_string(c.build));
        resetHost();
        SceneBuilder scene(*host);
        addMaps(scene);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), cc = scene.point(1, 1, 0);
        auto d = scene.point(2, 1, 0), e = scene.point(2, 2, 0), f = scene.point(3, 2, 0);
        PolygonIndex targetA = scene.face({cc, d, e}, true);
        PolygonIndex unselected = scene.face({a, d, f});
        PolygonIndex targetB = scene.face({d, e, f}, true);
        PolygonIndex source = scene.face({a, b, cc}, true);
        Values own = c.choice.dimension == 3 ? Values{0.5f, 0.5f, 0.5f} : Values{0.5f, 0.5f, 0.5f, 0.5f};
        Values onSource = c.choice.dimension == 3 ? Values{1, 0, 0} : Values{1, 0, 0, 0.25f};
        VMap &chosen = map(c.choice);
        chosen.setPointValue(host->scene, a, own.data());
        if (c.cornerValueOnSource) chosen.setCornerValue(host->scene, a, source, onSource.data());
        chosen.setCornerValue(host->scene, d, targetB, old(c.choice).data());
        choose(c.choice);
        host->selectionMode = LWM_MODE_POLYGON;
        host->setBuild(c.build);
        EXPECT_EQ(run("Copy_VertCol"), 0);

        // every corner of both targets, the shared point c included, gets the value on that
        // polygon; point values stay, and so do the source and the unselected polygon
        Values copied = c.cornerValueOnSource ? onSource : own;
        for (PointIndex corner : {cc, d, e}) EXPECT_EQ(cornerValue(c.choice, corner, targetA), copied);
        for (PointIndex corner : {d, e, f}) EXPECT_EQ(cornerValue(c.choice, corner, targetB), copied);
        EXPECT_EQ(host->count("pntVPMap"), 6u);
        EXPECT_EQ(host->count("pntVMap"), 0u);
        EXPECT_EQ(pointValue(c.choice, a), own);
        EXPECT_EQ(pointValue(c.choice, cc), Values{});
        for (PointIndex corner : {a, b, cc})
            EXPECT_EQ(cornerValue(c.choice, corner, source), corner == a && c.cornerValueOnSource ? onSource : Values{});
        for (PointIndex corner : {a, d, f}) EXPECT_EQ(cornerValue(c.choice, corner, unselected), Values{});
        EXPECT_NE(detailOf("pntVPMap").find(", " + std::to_string(c.choice.dimension) + ", ("), std::string::npos);
        EXPECT_EQ(detailOf("pointVEval"),
                  "pnt " + std::to_string(indexValue(a)) + ", pol " + std::to_string(indexValue(source)));
        EXPECT_EQ(host->count(c.build > 997 ? "fastPolyScan" : "polyScan"), 1u);
        EXPECT_EQ(host->count(c.build > 997 ? "polyScan" : "fastPolyScan"), 0u);
        EXPECT_EQ(detailOf("done"), "0, 1");
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{std::string("info: ") + c.choice.name});
    }
}

// The mode is asked first, then the stored choice; neither stop opens an edit.
TEST_F(CopyVertColTest, ModeIsTestedBeforeTheStoredChoice)
{
    struct Case {
        int mode;
        bool chosen;
        const char *message;
    } cases[] = {
        // the choice outlives a case, so the one case that makes it comes last
        {LWM_MODE_OTHER, false, "info: need Pnt or Pol mode."},
        {LWM_MODE_POINT, false, "warning: need VertColorMap Select."},
        {LWM_MODE_POLYGON, false, "warning: need VertColorMap Select."},
        {7, true, "info: need Pnt or Pol mode."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        resetHost();
        buildPoints();
        if (c.chosen) choose(kTint);
        host->selectionMode = c.mode;
        EXPECT_EQ(run("Copy_VertCol"), 0);
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{c.message});
        EXPECT_EQ(host->count("editBegin"), 0u);
        EXPECT_EQ(pointValue(kTint, points[0]), kOldRgb);
    }
}

TEST_F(CopyVertColTest, MissingServiceOrRefusedEditGivesTwo)
{
    for (const char *service : {LWMESSAGEFUNCS_GLOBAL, LWOBJECTFUNCS_GLOBAL, LWSTATEQUERYFUNCS_GLOBAL, "editBegin"}) {
        SCOPED_TRACE(service);
        resetHost();
        buildPoints();
        choose(kTint);
        if (std::string_view(service) == "editBegin")
            host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
        else
            host->faults.withheld.insert(service);
        EXPECT_EQ(run("Copy_VertCol"), 2);
        EXPECT_TRUE(host->messages.empty());
        EXPECT_EQ(host->count("done"), 0u);
        EXPECT_EQ(pointValue(kTint, points[0]), kOldRgb);
    }
}

TEST_F(CopyVertColTest, FewerThanTwoSelectedAbandonsTheEdit)
{
    for (int mode : {LWM_MODE_POINT, LWM_MODE_POLYGON}) {
        for (int selected : {0, 1}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(selected));
            resetHost();
            SceneBuilder scene(*host);
            addMaps(scene);
            auto a = scene.point(0, 0, 0, selected == 1), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
            scene.face({a, b, c}, selected == 1);
            choose(kTint);
            host->selectionMode = mode;
            EXPECT_EQ(run("Copy_VertCol"), 0);
            EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"warning: need 2 or more"});
            EXPECT_EQ(detailOf("done"), "4, 0");
            EXPECT_LT(host->find("warning"), host->find("done"));
            EXPECT_EQ(host->count(mode == LWM_MODE_POINT ? "fastPointScan" : "fastPolyScan"), 0u);
        }
    }
}

// A source without a value writes nothing but still closes the edit keeping, then names the map.
TEST_F(CopyVertColTest, SourceWithoutAValueWarnsThenNamesTheMap)
{
    enum class Source { Point, Polygon, PolygonWithoutCorners };
    struct Case {
        Source source;
        const char *warning;
    } cases[] = {
        {Source::Point, "warning: Last Point havent VCOL"},
        // the source's other corners have values; only its first corner counts
        {Source::Polygon, "warning: Last Pol/1stPnt havent VCOL"},
        {Source::PolygonWithoutCorners, "warning: Last Pol/1stPnt havent VCOL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning);
        resetHost();
        SceneBuilder scene(*host);
        addMaps(scene);
        auto a = scene.point(0, 0, 0, true), b = scene.point(1, 0, 0), d = scene.point(0, 1, 0, true);
        scene.pointValue(*tint, a, {1, 1, 1});
        scene.pointValue(*tint, b, {1, 1, 1});
        scene.face({a, b, d}, true);
        if (c.source == Source::Polygon) scene.face({d, a, b}, true);
        if (c.source == Source::PolygonWithoutCorners) scene.polygon(FACE, {}, true);
        choose(kTint);
        host->selectionMode = c.source == Source::Point ? LWM_MODE_POINT : LWM_MODE_POLYGON;
        EXPECT_EQ(run("Copy_VertCol"), 0);
        EXPECT_EQ(messageTexts(*host), (std::vector<std::string>{c.warning, "info: Tint"}));
        EXPECT_EQ(detailOf("done"), "0, 1");
        EXPECT_LT(host->find("warning"), host->find("done"));
        EXPECT_LT(host->find("done"), host->find("info"));
        EXPECT_EQ(host->count("pntVMap") + host->count("pntVPMap"), 0u);
    }
}

// The one allocation and the host's refusal of the edit, each failing in turn.
TEST_F(CopyVertColTest, EveryFailureLeavesTheMeshAsItWas)
{
    // the choice outlives the host, so it is made once before the faults
    buildPoints();
    choose(kPaint);
    forEachFault(
        [&](int64_t) {
            buildPoints();
            int result = run("Copy_VertCol");
            Values target = pointValue(kPaint, points[0]);
            if (!faults.fired()) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(target, (Values{0.25f, 0.5f, 0.75f, 1}));
                EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"info: Paint"});
            } else if (faults.firedAt() == "editBegin") {
                EXPECT_EQ(result, 2);
                EXPECT_EQ(target, kOldRgba);
                EXPECT_TRUE(host->messages.empty());
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(target, kOldRgba);
                EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"error: err"});
                EXPECT_EQ(detailOf("done"), "4, 0");
            }
        },
        true);
}

// More delivered than counted loses the source and none delivered has none: the edit is
// abandoned. Fewer than counted is taken as delivered: one is a source without targets, so the
// edit is kept with nothing written and the map is named.
TEST_F(CopyVertColTest, ScanThatDisagreesWithTheCount)
{
    struct Case {
        int claimed;
        int selected;  // of the source and the two targets, in that order
        bool copies;
        bool kept;
    } cases[] = {{2, 3, false, false}, {5, 3, true, true}, {3, 0, false, false}, {3, 1, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.claimed) + " counted, " + std::to_string(c.selected) + " selected");
        resetHost();
        buildPoints();
        choose(kTint);
        PointIndex bySelection[] = {points[3], points[0], points[2]};
        for (int i = 0; i < 3; ++i) host->scene.point(bySelection[i]).selected = i < c.selected;
        host->faults.selectedCountSkew = c.claimed - c.selected;
        EXPECT_EQ(run("Copy_VertCol"), 0);
        Values copied = {0.25f, 0.5f, 0.75f};
        EXPECT_EQ(pointValue(kTint, points[0]), c.copies ? copied : kOldRgb);
        EXPECT_EQ(pointValue(kTint, points[2]), c.copies ? copied : kOldRgb);
        EXPECT_EQ(detailOf("done"), c.kept ? "0, 1" : "4, 0");
        EXPECT_EQ(messageTexts(*host), c.kept ? std::vector<std::string>{"info: Tint"} : std::vector<std::string>{});
    }
}

}  // namespace
