// `tessivane run` steps over scenes built in code: the module's commands as the program drives
// them, panels answered from the script or the terminal, and what the report holds.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/exit_status.h"
#include "cli/session.h"
#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using support::SceneBuilder;

// Turns lists of command-line arguments into runs against an in-memory scene and checks what comes
// back. A test first fills the host's scene, usually with buildMesh, then calls steps, which
// parses the arguments, runs them on the host and module, and leaves the outcome in report and
// shown. Both are overwritten by the next call of steps, so they have to be checked before it. The
// scene keeps its edits from one call to the next, which is why the tests that loop over cases
// reset and rebuild it in each pass.
class SessionTest : public support::ModuleTest {
protected:
    // Takes the steps as `tessivane run scene.lwo ARGS` would, with `typed` as the terminal's
    // input when there is a terminal.
    int steps(std::vector<std::string> args, bool interactive = false, const std::string &typed = {})
    {
        // The parser expects the scene file first, but runSteps works on the scene already in
        // host, so tests list just the options and commands.
        args.insert(args.begin(), "scene.lwo");
        cli::RunPlan plan;
        std::string error;
        // A failed parse is recorded without leaving the function, so the run below still takes
        // place with whatever the plan holds.
        EXPECT_TRUE(cli::parseRunArguments(args, plan, error)) << error;
        std::istringstream in(typed);
        std::ostringstream prompts;
        // The terminal holds pointers to the two local streams, so it must not be used after this
        // function returns.
        cli::PanelTerminal terminal{&in, &prompts, interactive};
        // Clearing first keeps steps and errors of an earlier call in the same test out of the new
        // report.
        report = {};
        int status = cli::runSteps(*host, *module, plan.steps, terminal, report);
        shown = prompts.str();
        return status;
    }

    // A quad strip of three faces over eight points with two NORM maps holding per-polygon
    // values on the first face, and an "RGB " and an RGBA map with per-point values.
    void buildMesh()
    {
        SceneBuilder scene(*host);
        // Integer division pairs the points up: point 4 lies at (2, 0, 0) and point 5 at (2, 1,
        // 0).
        for (int i = 0; i < 8; ++i) points.push_back(scene.point(float(i / 2), float(i % 2), 0));
        // Neighbouring faces share an edge: face 0 uses points 0, 2, 3, 1 and face 1 uses points
        // 2, 4, 5, 3.
        for (int i = 0; i < 3; ++i)
            faces.push_back(scene.face({points[2 * i], points[2 * i + 2], points[2 * i + 3], points[2 * i + 1]}));
        // Each NORM map gets two values, for points 0 and 1 as corners of face 0. Tests that erase
        // a map count on that number.
        for (const char *name : {"normals", "smooth"}) {
            modeller::VMap &map = scene.vmap(NORM, name, 3);
            for (int corner : {0, 1}) scene.cornerValue(map, points[corner], faces[0], {0, 0, 1});
        }
        // The first component differs from point to point (0.125 at point 1, 0.375 at point 3), so
        // a copied colour can be told from the one it replaced.
        modeller::VMap &paint = scene.vmap(RGB_, "Paint", 3);
        for (size_t i = 0; i < points.size(); ++i) scene.pointValue(paint, points[i], {float(i) / 8, 0.5f, 1});
        scene.vmap(RGBA, "Glow", 4);
    }

    // The map must exist in object 0, because the lookup result is dereferenced unchecked.
    modeller::VMap &map(LWID type, const char *name) { return *host->scene.findVMap(0, type, name); }

    cli::RunReport report;
    std::string shown;
    // buildMesh appends here and to faces without clearing them, and resetHost is not relied on to
    // do it.
    std::vector<modeller::PointIndex> points;
    std::vector<modeller::PolygonIndex> faces;
};

TEST_F(SessionTest, ColourMapChosenInOneStepIsCopiedByALaterStep)
{
    buildMesh();
    // Options stand before the command they serve and make no step of their own, so this line
    // gives two steps. The order in pnt:1,3 matters, since the last point selected is the source.
    ASSERT_EQ(steps({"--answer", "#1", "CpyVC_RGBMap", "--mode", "points", "--select", "pnt:1,3", "Copy_VertCol"}),
              cli::kExitOk)
        << report.error;
    ASSERT_EQ(report.steps.size(), 2u);

    const cli::StepReport &pick = report.steps[0];
    EXPECT_EQ(pick.step, "CpyVC_RGBMap");
    ASSERT_EQ(pick.panels.size(), 1u);
    EXPECT_EQ(pick.panels[0].title, "Sel VertColorMap 3");
    EXPECT_EQ(pick.panels[0].control, "list");
    EXPECT_EQ(pick.panels[0].entries, std::vector<std::string>{"Paint"});
    ASSERT_EQ(pick.panels[0].answers.size(), 1u);
    EXPECT_EQ(pick.panels[0].answers[0].answer, "entry #1");
    EXPECT_EQ(pick.panels[0].answers[0].source, "script");
    EXPECT_EQ(pick.panels[0].outcome, "accepted");
    EXPECT_EQ(pick.panels[0].result, "Paint");
    EXPECT_TRUE(pick.changes.empty());

    // point 1 takes the colour of point 3, the last selected
    const cli::StepReport &copy = report.steps[1];
    EXPECT_EQ(copy.result, 0);
    ASSERT_EQ(copy.messages.size(), 1u);
    EXPECT_EQ(copy.messages[0], (modeller::Message{modeller::MessageKind::Info, "Paint", std::nullopt}));
    // One point value changed: point 3 is the source, so the edit touches point 1 alone.
    std::vector<modeller::EditChange> changed = {{false, RGB_, "Paint", false, 1, 0}};
    EXPECT_EQ(copy.changes, changed);
    EXPECT_EQ(support::values(map(RGB_, "Paint").pointValue(points[1]), 3),
              support::values(map(RGB_, "Paint").pointValue(points[3]), 3));
}

TEST_F(SessionTest, ScriptedAnswersToTheMapPicker)
{
    struct Case {
        std::string answer;
        std::string outcome;
        std::string erased;  // the map whose values went, empty when none did
    };
    // An answer is either the text of an entry, its position counted from 1, or the word that
    // cancels the panel.
    const Case cases[] = {
        {"smooth", "accepted", "smooth"},
        {"#1", "accepted", "normals"},
        {"#2", "accepted", "smooth"},
        {"cancel", "cancelled", ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer);
        resetHost();
        buildMesh();
        ASSERT_EQ(steps({"--select", "pol:0", "--answer", test.answer, "Clear_NORM"}), cli::kExitOk) << report.error;
        ASSERT_EQ(report.steps.size(), 1u);
        ASSERT_EQ(report.steps[0].panels.size(), 1u);
        const cli::PanelReport &panel = report.steps[0].panels[0];
        EXPECT_EQ(panel.title, "Erase NORM");
        EXPECT_EQ(panel.control, "field");
        EXPECT_EQ(panel.label, "vmap");
        EXPECT_EQ(panel.entries, (std::vector<std::string>{"normals", "smooth"}));
        EXPECT_EQ(panel.initial, "normals");
        EXPECT_EQ(panel.outcome, test.outcome);
        if (test.erased.empty()) {
            EXPECT_TRUE(report.steps[0].changes.empty());
            continue;
        }
        EXPECT_EQ(panel.result, test.erased);
        // The 2 stands for the two corner values buildMesh put on face 0, the selected face.
        std::vector<modeller::EditChange> changed = {{false, NORM, test.erased, false, 0, 2}};
        EXPECT_EQ(report.steps[0].changes, changed);
        EXPECT_EQ(map(NORM, test.erased.c_str()).cornerValueCount(), 0u);
    }
}

TEST_F(SessionTest, PanelWithoutAnAnswerOrATerminalStopsTheRun)
{
    buildMesh();
    // With neither --answer nor a terminal the panel has nobody to ask. The second command is
    // there to show that it is not reached.
    EXPECT_EQ(steps({"--select", "pol:0", "Clear_NORM", "Clear_SketchCol"}), cli::kExitNoAnswer);
    ASSERT_EQ(report.steps.size(), 1u);  // the run stopped before Clear_SketchCol
    ASSERT_EQ(report.steps[0].panels.size(), 1u);
    EXPECT_EQ(report.steps[0].panels[0].outcome, "unanswered");
    EXPECT_NE(report.error.find("panel \"Erase NORM\" of Clear_NORM needs an answer"), std::string::npos)
        << report.error;
    EXPECT_NE(report.error.find("--answer"), std::string::npos);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SessionTest, AnswersAPanelCannotTakeStopTheRun)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The NORM panel has two entries, so position 3 is out of range. The colour panel is a list,
    // which takes no text outside its entries, whereas a field would.
    const Case cases[] = {
        {{"--answer", "#3", "Clear_NORM"}, "answer entry #3 is past the 2 entries of panel \"Erase NORM\""},
        {{"--answer", "Nope", "CpyVC_RGBMap"}, "answer text \"Nope\" names no entry of panel \"Sel VertColorMap 3\""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.error);
        resetHost();
        buildMesh();
        EXPECT_EQ(steps(test.args), cli::kExitUsage);
        EXPECT_EQ(report.error, test.error);
    }
}

TEST_F(SessionTest, PanelsAskedInTheTerminal)
{
    struct Case {
        const char *command;
        std::string typed;
        std::string outcome;
        std::string result;
    };
    // A number picks a preset and is reported by its name, so 2 gives smooth. The field of
    // Clear_NORM also takes free text such as Other, while the list of CpyVC_RGBAMap rejects
    // Missing and reads the next line.
    const Case cases[] = {
        {"Clear_NORM", "\n", "accepted", "normals"},  // Enter keeps the field
        {"Clear_NORM", "2\n", "accepted", "smooth"},
        {"Clear_NORM", "Other\n", "accepted", "Other"},
        {"Clear_NORM", "cancel\n", "cancelled", ""},
        {"Clear_NORM", "", "cancelled", ""},  // the end of the input
        {"CpyVC_RGBAMap", "Missing\nGlow\n", "accepted", "Glow"},  // a name not in the list is asked again
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        resetHost();
        buildMesh();
        ASSERT_EQ(steps({test.command}, true, test.typed), cli::kExitOk) << report.error;
        ASSERT_EQ(report.steps[0].panels.size(), 1u);
        const cli::PanelReport &panel = report.steps[0].panels[0];
        EXPECT_EQ(panel.outcome, test.outcome);
        EXPECT_EQ(panel.result, test.result);
        // Just the final answer is recorded, even in the case where a first one was rejected and
        // the panel asked again.
        ASSERT_EQ(panel.answers.size(), 1u);
        EXPECT_EQ(panel.answers[0].source, "terminal");
        EXPECT_NE(shown.find("panel \"" + panel.title + "\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("\"cancel\" cancels"), std::string::npos) << shown;
    }
    // the presets are shown numbered from 1
    EXPECT_NE(shown.find("1  Glow"), std::string::npos) << shown;
    // After the loop shown holds the prompts of the last case, so these two checks need the
    // CpyVC_RGBAMap case to stay last in the table.
    EXPECT_NE(shown.find("no entry \"Missing\""), std::string::npos) << shown;
}

TEST_F(SessionTest, CommandReturningNonZeroStopsTheRun)
{
    buildMesh();
    // Refusing editBegin makes the command fail before it can edit, which it tells by returning 3.
    host->refuse = [](std::string_view what) { return what == "editBegin"; };
    EXPECT_EQ(steps({"Clear_SketchCol", "Copy_PTag=7"}), cli::kExitCommandFailed);
    ASSERT_EQ(report.steps.size(), 1u);
    EXPECT_EQ(report.steps[0].result, 3);
    EXPECT_EQ(report.error, "Clear_SketchCol returned 3");
}

// Copy_PTag scans fast from build 998 on, so its scan shows which build the host reports.
TEST_F(SessionTest, BuildStepHoldsForTheCommandsAfterIt)
{
    // The flag says whether the fast scan is expected. In the third case the later --build
    // replaces the earlier one, so 998 counts.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--select", "pol:all", "Copy_PTag=7"}, true},  // the default build
        {{"--build", "997", "--select", "pol:all", "Copy_PTag=7"}, false},
        {{"--build", "997", "--build", "998", "--select", "pol:all", "Copy_PTag=7"}, true},
    };
    for (const auto &[args, fast] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        resetHost();
        // Emptied because buildMesh appends, so that both lists describe this case's mesh alone.
        points.clear();
        faces.clear();
        buildMesh();
        ASSERT_EQ(steps(args), cli::kExitOk) << report.error;
        EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
        EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
    }
}

TEST_F(SessionTest, LayersAreNumberedFromOne)
{
    // file layers 0 and 1, each with one coloured face; --layer 2 is file layer 1
    SceneBuilder scene(*host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0);
    auto first = scene.face({a, b, c});
    // Points and faces made from here on go into the second layer.
    scene.useLayer(scene.layer(1, false));
    auto d = scene.point(0, 0, 1), e = scene.point(1, 0, 1), f = scene.point(1, 1, 1);
    auto second = scene.face({d, e, f});
    // Both faces carry the same tag, so the layer alone decides which one is cleared.
    scene.tag(first, COLR, "Red");
    scene.tag(second, COLR, "Red");

    ASSERT_EQ(steps({"--layer", "2", "--select", "pol:all", "Clear_SketchCol"}), cli::kExitOk) << report.error;
    EXPECT_STREQ(host->scene.tagText(first, COLR), "Red");
    EXPECT_EQ(host->scene.tagText(second, COLR), nullptr);
    std::vector<modeller::EditChange> changed = {{true, COLR, "", false, 0, 1}};
    EXPECT_EQ(report.steps[0].changes, changed);

    // Layer 1 exists, yet the one missing number refuses the whole list before a command runs,
    // hence the empty report.
    EXPECT_EQ(steps({"--layer", "1,3", "Clear_SketchCol"}), cli::kExitUsage);
    EXPECT_EQ(report.error, "the object has no layer 3 (its layers: 1, 2)");
    EXPECT_TRUE(report.steps.empty());
}

}  // namespace
