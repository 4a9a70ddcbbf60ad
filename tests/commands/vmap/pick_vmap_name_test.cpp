/*
 * Checks how the panel that asks for a vertex map name is filled and what becomes of each kind of
 * answer. build() sets up the maps, a queued PanelAnswer plays the user, and run() takes the
 * command through the panel. The recorded panel shows what was offered, while the message text and
 * the presence of MeshEditBegin show which name, if any, went on to the erase step. Answers are
 * consumed in the order they were queued.
 */
#include <gtest/gtest.h>

#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using modeller::PanelAnswer;
using support::SceneBuilder;

// The picker is reached through Clear_NORM, whose outcome names the map it was handed.
class PickVMapNameTest : public support::ModuleTest {
protected:
    // Three NORM maps in index order, a map of another type between them, and one selected
    // triangle whose corner carries a value of "Smooth".
    void build()
    {
        SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
        auto triangle = scene.face({a, b, c}, true);
        // The order of these calls fixes the index order of the maps and with it the order of the
        // panel entries.
        scene.vmap(NORM, "Smooth", 3);
        scene.vmap(WGHT, "Weight", 1);
        scene.vmap(NORM, "Hard", 3);
        scene.vmap(NORM, "Typed", 3);
        // This finds the Smooth map made above instead of adding a second one. Only Smooth and
        // Typed receive a value, which leaves Hard as the map that exists but has nothing to
        // erase.
        scene.cornerValue(scene.vmap(NORM, "Smooth", 3), a, triangle, {0, 0, 1});
        scene.cornerValue(scene.vmap(NORM, "Typed", 3), b, triangle, {0, 0, 1});
    }
};

TEST_F(PickVMapNameTest, PanelShowsTheMapsOfTheTypeInIndexOrder)
{
    build();
    // Cancelling ends the command straight after the panel, so the journal holds the picker's
    // calls without those of an edit.
    host->answers.push_back(PanelAnswer::cancel());
    EXPECT_EQ(run("Clear_NORM"), 0);
    ASSERT_EQ(host->panels.size(), 1u);
    const modeller::PanelRecord &panel = host->panels[0];
    EXPECT_EQ(panel.service, modeller::PanelRecord::Service::Form);
    EXPECT_EQ(panel.title, "Erase NORM");
    EXPECT_EQ(panel.labels, std::vector<std::string>{"vmap"});
    EXPECT_EQ(panel.controlClasses, std::vector<std::string>{"sPresetText"});
    EXPECT_EQ(panel.entries, (std::vector<std::string>{"Smooth", "Hard", "Typed"}));
    EXPECT_EQ(panel.initialText, "Smooth");
    // A missing entry would make the next line index the journal with npos, so the test has to
    // stop here.
    ASSERT_NE(host->find("xpanel.describe"), modeller::Host::npos);
    EXPECT_EQ(host->journal[host->find("xpanel.describe")].detail, "32769 \"\" \"string\"");
    // the host's calls in the picker's order, the panel gone before the command goes on
    std::vector<std::string> expected = {"xpanel.create", "numVMaps",      "vmapName",   "vmapName",
                                         "vmapName",      "xpanel.describe", "xpanel.hint", "xpanel.formSet",
                                         "xpanel.post",   "xpanel.destroy"};
    std::vector<std::string> calls;
    // Global lookups and the activation are left out because they are not part of the picker's
    // sequence. In what remains, numVMaps is followed by one vmapName for each of the three NORM
    // maps.
    for (const std::string &call : host->calls())
        if (call != "global" && call != "activate") calls.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(host->count("MeshEditBegin"), 0u);
}

TEST_F(PickVMapNameTest, NoMapOfTheTypeStartsEmptyAndTakesATypedName)
{
    SceneBuilder scene(*host);
    // The object does have a map, only not one of type NORM, so an empty list here proves the
    // filter by type.
    scene.vmap(WGHT, "Weight", 1);
    host->answers.push_back(PanelAnswer::withText("Fresh"));
    EXPECT_EQ(run("Clear_NORM"), 0);
    ASSERT_EQ(host->panels.size(), 1u);
    EXPECT_TRUE(host->panels[0].entries.empty());
    EXPECT_EQ(host->panels[0].initialText, "");
    // the typed name is handed on as typed, even though no map bears it
    EXPECT_EQ(support::messageTexts(*host), std::vector<std::string>{"warning: Not found / Fresh"});
}

TEST_F(PickVMapNameTest, AnswersDecideTheName)
{
    struct Case {
        const char *what;
        PanelAnswer answer;
        std::vector<std::string> messages;
        bool editOpened;
    };
    // Index 1 counts from zero within the listed entries and so means Hard. The message for "
    // Typed" has two spaces, one from the separator and one from the name. An unknown name still
    // opens the edit, since the map is looked up only afterwards; an empty, absent or cancelled
    // answer stops before it.
    const Case cases[] = {
        {"preset kept", PanelAnswer::untouched(), {"info: Eliminated / Smooth"}, true},
        {"preset picked", PanelAnswer::withIndex(1), {"info: Not assigned / Hard"}, true},
        {"typed, spaces kept", PanelAnswer::withText(" Typed"), {"warning: Not found /  Typed"}, true},
        {"typed", PanelAnswer::withText("Typed"), {"info: Eliminated / Typed"}, true},
        {"cleared", PanelAnswer::cleared(), {"warning: blank name"}, false},
        {"no value", PanelAnswer::noValue(), {"error: err"}, false},
        {"cancelled", PanelAnswer::cancel(), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetHost();
        build();
        host->answers.push_back(c.answer);
        EXPECT_EQ(run("Clear_NORM"), 0);
        EXPECT_EQ(support::messageTexts(*host), c.messages);
        EXPECT_EQ(host->count("MeshEditBegin"), c.editOpened ? 1u : 0u);
        // The panel is released once however it was answered, cancelling included.
        EXPECT_EQ(host->count("xpanel.destroy"), 1u);
    }
}

TEST_F(PickVMapNameTest, EachCallHandsOutItsOwnCopy)
{
    build();
    host->answers.push_back(PanelAnswer::withText("Smooth"));
    host->answers.push_back(PanelAnswer::withText("Typed"));
    // There is no reset between the two runs, so a name left over from the first would show up in
    // the second message.
    EXPECT_EQ(run("Clear_NORM"), 0);
    EXPECT_EQ(run("Clear_NORM"), 0);
    EXPECT_EQ(support::messageTexts(*host),
              (std::vector<std::string>{"info: Eliminated / Smooth", "info: Eliminated / Typed"}));
}

TEST_F(PickVMapNameTest, MissingPanelServiceEndsQuietly)
{
    build();
    host->faults.withheld.insert(LWXPANELFUNCS_GLOBAL);
    // Unlike a missing message or object service, which gives 2, a missing panel service counts as
    // nothing chosen and gives 0.
    EXPECT_EQ(run("Clear_NORM"), 0);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_TRUE(host->panels.empty());
    EXPECT_EQ(host->count("MeshEditBegin"), 0u);
}

TEST_F(PickVMapNameTest, FailedAllocationsLeaveNothingBehind)
{
    forEachFault([&](int64_t) {
        build();
        host->answers.push_back(PanelAnswer::untouched());
        EXPECT_EQ(run("Clear_NORM"), 0);
        // Comparing the two counts also covers a failure before the panel was created, when both
        // are 0.
        EXPECT_EQ(host->count("xpanel.destroy"), host->count("xpanel.create"));
        auto texts = support::messageTexts(*host);
        if (!faults.fired()) {
            EXPECT_EQ(texts, std::vector<std::string>{"info: Eliminated / Smooth"});
        } else if (host->count("xpanel.post") == 0) {
            // the name list: "err" before the panel is shown
            EXPECT_EQ(texts, std::vector<std::string>{"error: err"});
        } else {
            // the copy of the chosen name: nothing chosen, nothing said
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(host->count("MeshEditBegin"), 0u);
        }
    });
}

}  // namespace
