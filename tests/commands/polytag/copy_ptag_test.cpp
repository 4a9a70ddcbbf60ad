/*
 * Checks how Copy_PTag copies the surface, part and sketch colour of the last selected polygon it
 * is given to the other selected ones. Scenes are filled with two contrasting sets of tags, the
 * command is run, and the polygons' tags are read back as plain text for comparison. The host's
 * journal adds what the tags cannot show: the order of writes, the scan used and whether the edit
 * was kept ("0, 1") or discarded ("4, 0"). Later tests make the host refuse, miscount or fail part
 * way through.
 */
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

// A polygon's surface, part and sketch colour, "-" for an absent tag.
struct Tags {
    // Held as strings, so a value read before a later change to the scene can still be compared.
    std::string surface, part, colour;
    bool operator==(const Tags &) const = default;
};

// GoogleTest finds this operator through the namespace of Tags and uses it to print the values
// when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Tags &tags)
{
    return out << "{" << tags.surface << ", " << tags.part << ", " << tags.colour << "}";
}

// The two sets differ in all three properties, so a copied tag cannot be mistaken for one left
// alone.
const Tags kTargetTags = {"Old", "OldPart", "Red"};
const Tags kSourceTags = {"Skin", "Arm", "DkBlu"};

class CopyPTagTest : public support::ModuleTest {
protected:
    Tags tags(PolygonIndex polygon)
    {
        // An absent tag comes back as null, which must not be passed to std::string, so it becomes
        // "-".
        auto text = [&](LWID type) {
            const char *value = host->scene.tagText(polygon, type);
            return std::string(value ? value : "-");
        };
        return {text(SURF), text(PART), text(COLR)};
    }

    void setTags(SceneBuilder &scene, PolygonIndex polygon, const Tags &value)
    {
        // The reverse of the mapping in tags(): "-" passes null to the scene instead of storing a
        // dash as text.
        auto set = [&](LWID type, const std::string &text) { scene.tag(polygon, type, text == "-" ? nullptr : text.c_str()); };
        set(SURF, value.surface);
        set(PART, value.part);
        set(COLR, value.colour);
    }

    // `selected` selected triangles in storage order, the last of them the source, and one
    // unselected triangle after them.
    void build(int selected, const Tags &source = kSourceTags)
    {
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        // Tests call build repeatedly on one fixture, and indices from an earlier scene must not
        // remain in the list.
        polygons.clear();
        for (int i = 0; i < selected; ++i) {
            polygons.push_back(scene.face({a, b, c}, true));
            // Only the last selected triangle gets the source's tags. With build(3), polygons[0]
            // and [1] are targets and [2] is the source; with build(1) the single triangle is the
            // source and there are no targets.
            setTags(scene, polygons.back(), i + 1 == selected ? source : kTargetTags);
        }
        unselected = scene.face({a, b, c});
        setTags(scene, unselected, kTargetTags);
    }

    std::vector<PolygonIndex> polygons;
    PolygonIndex unselected{};
};

// What the targets hold after a copy with this mask from kSourceTags.
Tags copiedWith(int mask)
{
    // Bit 1 takes the surface, bit 2 the part and bit 4 the colour from the source. Mask 5
    // therefore gives {Skin, OldPart, DkBlu}.
    return {mask & 1 ? kSourceTags.surface : kTargetTags.surface, mask & 2 ? kSourceTags.part : kTargetTags.part,
            mask & 4 ? kSourceTags.colour : kTargetTags.colour};
}

TEST_F(CopyPTagTest, ArgumentChoosesWhatIsCopiedUnderBothScans)
{
    struct Case {
        const char *argument;
        int mask;
    };
    // Leading blanks, a plus sign and trailing text are accepted around a number, so "5abc" is 5.
    // Text without a number, and values outside 1 to 7, select all three properties. "4294967297"
    // is 2^32 + 1: cut to 32 bits it would be 1 and copy only the surface, so expecting 7 guards
    // against that wraparound.
    const Case cases[] = {
        {"", 7},    {"0", 7},     {"8", 7},  {"-1", 7},    {"5abc", 5}, {"  5", 5},  {"abc", 7},
        {"1", 1},   {"2", 2},     {"3", 3},  {"4", 4},     {"6", 6},    {"7", 7},    {"+3", 3},
        {"\t2", 2}, {"4294967297", 7},
    };
    for (uint32_t hostBuild : {997u, 998u}) {
        for (const Case &test : cases) {
            SCOPED_TRACE(std::string("build ") + std::to_string(hostBuild) + ", argument \"" + test.argument + "\"");
            resetHost();
            host->setBuild(hostBuild);
            build(3);
            EXPECT_EQ(run("Copy_PTag", test.argument), 0);
            EXPECT_EQ(tags(polygons[0]), copiedWith(test.mask));
            EXPECT_EQ(tags(polygons[1]), copiedWith(test.mask));
            // The source and the unselected triangle must come through unchanged for every mask.
            EXPECT_EQ(tags(polygons[2]), kSourceTags);
            EXPECT_EQ(tags(unselected), kTargetTags);
            EXPECT_EQ(doneDetail(), "0, 1");
            EXPECT_TRUE(host->messages.empty());
            bool fast = hostBuild >= 998;
            EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
            EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
            EXPECT_EQ(host->count("polyTag"), 3u);  // the source's three tags, whatever the mask
        }
    }
}

// The host delivers foreground layers by layer number, so the source is the last polygon of the
// highest-numbered layer, not the last one stored; each property goes to every target in turn.
TEST_F(CopyPTagTest, SourceIsTheLastDeliveredAndIsNeverWritten)
{
    for (uint32_t hostBuild : {997u, 998u}) {
        SCOPED_TRACE(hostBuild);
        resetHost();
        host->setBuild(hostBuild);
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        PolygonIndex first = scene.face({a, b, c}, true);
        // Layer 3 is filled before the scene returns to layer 0. The selected polygons are thus
        // made in the order first, source, second, but delivered as first, second, source.
        scene.layer(3, true);
        PolygonIndex source = scene.face({a, b, c}, true);
        PolygonIndex after = scene.face({a, b, c});
        scene.useLayer(0);
        PolygonIndex second = scene.face({a, b, c}, true);
        for (PolygonIndex polygon : {first, second, after}) setTags(scene, polygon, kTargetTags);
        setTags(scene, source, kSourceTags);

        EXPECT_EQ(run("Copy_PTag"), 0);
        EXPECT_EQ(tags(first), kSourceTags);
        EXPECT_EQ(tags(second), kSourceTags);
        EXPECT_EQ(tags(source), kSourceTags);
        EXPECT_EQ(tags(after), kTargetTags);

        std::vector<std::string> writes;
        // Keeps just the tag writes, in call order. The surface has its own call, polSurf, while
        // part and colour go through polTag.
        for (const modeller::JournalEntry &entry : host->journal)
            if (entry.call == "polSurf" || entry.call == "polTag") writes.push_back(entry.call + " " + entry.detail);
        std::string one = "pol " + std::to_string(indexValue(first)), two = "pol " + std::to_string(indexValue(second));
        // Three properties for two targets make six writes, grouped by property and not by
        // polygon. The source appears in none of them.
        EXPECT_EQ(writes, (std::vector<std::string>{
                              "polSurf " + one + ", \"Skin\"", "polSurf " + two + ", \"Skin\"",
                              "polTag " + one + ", PART, \"Arm\"", "polTag " + two + ", PART, \"Arm\"",
                              "polTag " + one + ", COLR, \"DkBlu\"", "polTag " + two + ", COLR, \"DkBlu\""}));
    }
}

TEST_F(CopyPTagTest, TagsTheSourceLacksAreRemovedFromTheTargets)
{
    struct Case {
        const char *argument;
        Tags source;
        Tags target;
    };
    // Each row gives the argument, the source's tags and what a target must hold afterwards. In
    // the first, mask 2 selects only the part, which the source lacks, so the target loses OldPart
    // but keeps Old and Red.
    const Case cases[] = {
        {"2", {"Skin", "-", "DkBlu"}, {"Old", "-", "Red"}},
        {"6", {"Skin", "-", "-"}, {"Old", "-", "-"}},
        {"", {"Skin", "Arm", "-"}, {"Skin", "Arm", "-"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.argument);
        resetHost();
        build(2, test.source);
        EXPECT_EQ(run("Copy_PTag", test.argument), 0);
        EXPECT_EQ(tags(polygons[0]), test.target);
        // Removing a tag from the target must not disturb the source's remaining ones.
        EXPECT_EQ(tags(polygons[1]), test.source);
    }
}

TEST_F(CopyPTagTest, FewerThanTwoSelectedWarnsAndDiscards)
{
    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        resetHost();
        build(selected);
        EXPECT_EQ(run("Copy_PTag"), 0);
        EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"warning: need 2 or more"});
        // Journal positions give the order of calls: the user is warned while the edit is still
        // open.
        EXPECT_LT(host->find("warning"), host->find("done"));
        EXPECT_EQ(doneDetail(), "4, 0");
        // The selected count alone settles this case, so neither kind of scan is started.
        EXPECT_EQ(host->count("polyScan") + host->count("fastPolyScan"), 0u);
        EXPECT_EQ(tags(unselected), kTargetTags);
    }
}

TEST_F(CopyPTagTest, MissingMessageServiceOrRefusedEditGivesTwo)
{
    build(2);
    host->faults.withheld.insert(LWMESSAGEFUNCS_GLOBAL);
    EXPECT_EQ(run("Copy_PTag"), 2);
    // Both failures return 2, but a missing message service is noticed before an edit is even
    // requested.
    EXPECT_EQ(host->count("editBegin"), 0u);

    resetHost();
    build(2);
    host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
    EXPECT_EQ(run("Copy_PTag"), 2);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(tags(polygons[0]), kTargetTags);
}

// A host whose scan disagrees with its count: more delivered than counted loses the source, and
// fewer than two leave nothing to copy; both leave the mesh alone without a word. Fewer, but two
// or more, still copy from the last one delivered.
TEST_F(CopyPTagTest, ScanThatDisagreesWithTheCount)
{
    struct Case {
        int selected;
        int skew;
        bool copies;
    };
    // The skew is added to the real number selected to give the count the host reports. {3, -1}
    // reports 2 but delivers 3, so the source does not fit; {1, 3} reports 4 but delivers 1; {2,
    // 1} reports 3 and delivers 2, enough to copy. All the reported counts are at least 2, so the
    // warning about too few polygons never appears.
    const Case cases[] = {{3, -1, false}, {4, -2, false}, {0, 2, false}, {1, 3, false}, {2, 1, true}, {3, 4, true}};
    for (uint32_t hostBuild : {997u, 998u}) {
        for (const Case &test : cases) {
            SCOPED_TRACE(std::to_string(hostBuild) + ": " + std::to_string(test.selected) + " selected, skew " +
                         std::to_string(test.skew));
            resetHost();
            host->setBuild(hostBuild);
            host->faults.selectedCountSkew = test.skew;
            build(test.selected);
            EXPECT_EQ(run("Copy_PTag"), 0);
            EXPECT_TRUE(host->messages.empty());
            EXPECT_EQ(doneDetail(), test.copies ? "0, 1" : "4, 0");
            // The bound leaves out the last selected triangle, the source. With none or one
            // selected the loop does nothing, so those cases rely on the write counts below.
            for (int i = 0; i + 1 < test.selected; ++i) EXPECT_EQ(tags(polygons[i]), test.copies ? kSourceTags : kTargetTags);
            if (!test.copies) {
                EXPECT_EQ(host->count("polSurf") + host->count("polTag"), 0u);
            }
        }
    }
}

TEST_F(CopyPTagTest, EveryFailureDiscardsTheEditAndLeaksNothing)
{
    forEachFault(
        [&](int64_t) {
            build(3);
            int result = run("Copy_PTag");
            // In a run where no fault fired, the copy must have completed normally.
            if (!faults.fired()) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(tags(polygons[0]), kSourceTags);
                return;
            }
            SCOPED_TRACE(faults.firedAt());
            // Both targets are checked because a fault can strike after some writes: a partly
            // finished copy must not survive in either of them.
            EXPECT_EQ(tags(polygons[0]), kTargetTags);
            EXPECT_EQ(tags(polygons[1]), kTargetTags);
            expectEditAbandonedAtFault(result);
            if (faults.firedAt() == "allocation") {
                // When memory runs out, this command reports the error before it closes the edit.
                EXPECT_LT(host->find("error"), host->find("done"));
            }
        },
        true);
}

}  // namespace
