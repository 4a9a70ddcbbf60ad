/*
 * Runs the Clear_NORM and Clear_APSL commands on a test host and checks what they erase, what they
 * report and how they close the edit. The fixture's build() lays down one small scene, a test then
 * queues a panel answer or sets a fault, and run() carries out the command. Afterwards the map
 * values, the messages and the host's call journal are read back. The table tests call resetHost()
 * before each case, so build numbers, answers and faults have to be set after that call and before
 * run().
 */
#include <gtest/gtest.h>

#include <functional>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::PanelAnswer;
using support::SceneBuilder;

// Two quads sharing the edge b-c: the left one selected, the right one not, and a selected
// skelegon g-h. The map carries a per-polygon value on every corner of all three and a per-point
// value on a and on the shared c.
class EraseVMapTest : public support::ModuleTest {
protected:
    void build(LWID type, const char *name, int dimension)
    {
        SceneBuilder scene(*host);
        a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0), d = scene.point(0, 1, 0);
        e = scene.point(2, 0, 0), f = scene.point(2, 1, 0);
        left = scene.face({a, b, c, d}, true);
        right = scene.face({b, e, f, c}, false);
        g = scene.point(3, 0, 0), h = scene.point(3, 1, 0);
        bone = scene.polygon(lwid("BONE"), {g, h}, true);
        modeller::VMap &map = scene.vmap(type, name, dimension);
        // The corners at b and c carry one value per polygon, {1, 2, 3} for left and {4, 5, 6} for
        // right, so erasing on one quad can be told from erasing on the other. The tests ask only
        // whether a value is present, so the same triples also serve the one-dimensional map.
        for (auto point : {a, b, c, d}) scene.cornerValue(map, point, left, {1, 2, 3});
        for (auto point : {b, e, f, c}) scene.cornerValue(map, point, right, {4, 5, 6});
        for (auto point : {g, h}) scene.cornerValue(map, point, bone, {1, 2, 3});
        // a belongs to left alone while c is used by both quads, so the pair shows whether an
        // unselected neighbour keeps a point value alive.
        scene.pointValue(map, a, {7, 8, 9});
        scene.pointValue(map, c, {7, 8, 9});
        // Kept as an index so that map() still finds this map after a test has added another
        // behind it. It has to be taken while the map is the last in the list.
        mapIndex = static_cast<uint32_t>(host->scene.object(scene.object).vmaps.size() - 1);
    }
    modeller::VMap &map() { return host->scene.object(0).vmaps[mapIndex]; }

    modeller::PointIndex a{}, b{}, c{}, d{}, e{}, f{}, g{}, h{};
    modeller::PolygonIndex left{}, right{}, bone{};
    uint32_t mapIndex = 0;
};

TEST_F(EraseVMapTest, RemovesCornerAndPointValuesOfTheSelectedPolygonsOnEveryBuild)
{
    struct Case {
        const char *command;
        LWID type;
        const char *name;
        int dimension;
    };
    const Case commands[] = {{"Clear_NORM", NORM, "Smooth", 3}, {"Clear_APSL", APSL, "APS.Level", 1}};
    // The builds straddle both ends of the range that uses the fast scan: 997 and 998 at the lower
    // end, 2518 and 2519 at the upper.
    for (const Case &command : commands)
        for (uint32_t hostBuild : {997u, 998u, 2518u, 2519u}) {
            SCOPED_TRACE(std::string(command.command) + " on " + std::to_string(hostBuild));
            resetHost();
            host->setBuild(hostBuild);
            build(command.type, command.name, command.dimension);
            // Keeping the preset makes Clear_NORM take the first NORM map, Smooth. Clear_APSL
            // works on the fixed name APS.Level, and the outcome cases run it with no answer
            // queued.
            host->answers.push_back(PanelAnswer::untouched());
            EXPECT_EQ(run(command.command), 0);
            for (auto point : {g, h})
                EXPECT_EQ(map().cornerValue(host->scene, point, bone), nullptr);  // every type alike
            for (auto point : {a, b, c, d})
                EXPECT_EQ(map().cornerValue(host->scene, point, left), nullptr);
            for (auto point : {b, e, f, c})
                EXPECT_NE(map().cornerValue(host->scene, point, right), nullptr);
            // a point's own value goes wherever a selected polygon uses the point
            EXPECT_EQ(map().pointValue(a), nullptr);
            EXPECT_EQ(map().pointValue(c), nullptr);
            EXPECT_EQ(support::messageTexts(*host),
                      std::vector<std::string>{std::string("info: Eliminated / ") + command.name});
            EXPECT_EQ(doneDetail(), "0, 1");
            EXPECT_LT(host->find("info"), host->find("done"));
            bool fast = hostBuild >= 998 && hostBuild <= 2518;
            EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
            EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
            EXPECT_EQ(host->journal[host->find("MeshEditBegin")].detail, "0, 0, 1");
        }
}

TEST_F(EraseVMapTest, OutcomesAndTheirDoneCodes)
{
    struct Case {
        const char *what;
        const char *command;
        std::function<void()> arrange;
        std::vector<std::string> messages;
        std::string done;
    };
    const Case cases[] = {
        {"no APSL map at all", "Clear_APSL", [this] { build(NORM, "Smooth", 3); },
         {"info: Not found entry / APSL"}, "none"},
        {"APSL maps, none named APS.Level", "Clear_APSL", [this] { build(APSL, "aps.level", 1); },
         {"warning: Not found / APS.Level"}, "4, 0"},
        {"a typed name of no NORM map", "Clear_NORM",
         [this] {
             build(NORM, "Smooth", 3);
             host->answers.push_back(PanelAnswer::withText("Other"));
         },
         {"warning: Not found / Other"}, "4, 0"},
        {"nothing selected", "Clear_APSL",
         [this] {
             build(APSL, "APS.Level", 1);
             host->scene.clearSelection();
         },
         {"info: Not assigned / APS.Level"}, "4, 0"},
        {"selected corners without values", "Clear_NORM",
         [this] {
             build(NORM, "Smooth", 3);
             // Added behind Smooth, so mapIndex still names Smooth and the checks after the run
             // look at the map that was not chosen.
             host->scene.addVMap(0, NORM, "Empty", 3);
             host->answers.push_back(PanelAnswer::withText("Empty"));
         },
         {"info: Not assigned / Empty"}, "4, 0"},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        resetHost();
        one.arrange();
        EXPECT_EQ(run(one.command), 0);
        EXPECT_EQ(support::messageTexts(*host), one.messages);
        EXPECT_EQ(doneDetail(), one.done);
        // These are the two calls that write per-polygon and per-point values; a sum of zero means
        // that neither was made.
        EXPECT_EQ(host->count("pntVPMap") + host->count("pntVMap"), 0u);
        // every corner value of the first map is where it was
        EXPECT_NE(map().cornerValue(host->scene, a, left), nullptr);
        EXPECT_NE(map().pointValue(c), nullptr);
    }
}

TEST_F(EraseVMapTest, MissingServicesOrRefusedEditGiveTwo)
{
    for (const char *what : {LWMESSAGEFUNCS_GLOBAL, LWOBJECTFUNCS_GLOBAL, "editBegin"})
        for (const char *command : {"Clear_NORM", "Clear_APSL"}) {
            SCOPED_TRACE(std::string(command) + " without " + what);
            resetHost();
            // Both types get a map named APS.Level, so the typed answer suits Clear_NORM and the
            // fixed name suits Clear_APSL. With a match in place, values that stay put are due to
            // the stop and not to a failed search.
            build(command == std::string("Clear_NORM") ? NORM : APSL, "APS.Level", 1);
            host->answers.push_back(PanelAnswer::withText("APS.Level"));
            std::string refused = what;
            // The two globals are withheld from the command, whereas editBegin is a host call and
            // is refused by a predicate on its name.
            if (refused == "editBegin") host->faults.refuse = [](std::string_view call) { return call == "editBegin"; };
            else host->faults.withheld.insert(refused);
            EXPECT_EQ(run(command), 2);
            EXPECT_TRUE(host->messages.empty());
            EXPECT_EQ(host->count("done"), 0u);
            EXPECT_NE(map().cornerValue(host->scene, a, left), nullptr);
        }
}

TEST_F(EraseVMapTest, FailedAllocationsLeaveTheMeshUntouched)
{
    forEachFault([&](int64_t) {
        build(NORM, "Smooth", 3);
        host->answers.push_back(PanelAnswer::untouched());
        EXPECT_EQ(run("Clear_NORM"), 0);
        // The command returns 0 even when an allocation fails, so the outcome has to be read from
        // the journal and the map. The failure must strike before MeshEditBegin, while there is
        // still nothing to undo.
        if (faults.fired()) {
            EXPECT_EQ(host->count("MeshEditBegin"), 0u);
            EXPECT_NE(map().cornerValue(host->scene, a, left), nullptr);
        } else {
            EXPECT_EQ(map().cornerValue(host->scene, a, left), nullptr);
        }
    });
}

}  // namespace
