// `tessivane run` steps over scenes built in code: the module's commands as the program drives
// them, panels answered from the script or the terminal, and what the report holds.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/terminal_panel.h"
#include "engine/exit_status.h"
#include "engine/step_runner.h"
#include "module/codes.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;
using support::SceneBuilder;

// Runs command lines against the real module and a host whose scene the test builds. A test calls
// buildMesh or fills a SceneBuilder, calls steps, and then reads the report, the text the terminal
// would have shown, and the scene itself.
class StepRunnerTest : public support::ModuleTest {
protected:
    // Takes the steps as `tessivane run scene.lwo ARGS` would, with `typed` as the terminal's
    // input when there is a terminal.
    int steps(std::vector<std::string> args, bool interactive = false, const std::string &typed = {})
    {
        // the commands here run on what the scene selects, without --select
        args.insert(args.begin(), {"scene.lwo", "--allow-empty"});
        // The arguments go through the same parser as the program's, so a test's list has to be a
        // valid command line. The input's name satisfies the parser; the scene is the one already
        // in the host.
        engine::RunPlan plan;
        std::string error;
        EXPECT_TRUE(engine::parseRunArguments(args, plan, error)) << error;
        // The two streams stand in for the terminal. The lambda below holds them by reference,
        // which works because runSteps is done with it before they go out of scope.
        std::istringstream in(typed);
        std::ostringstream prompts;
        engine::RunFace face;
        // Without a terminal face.ask stays empty. A panel that the script does not answer then
        // has nobody to ask, and the run ends with kExitNoAnswer.
        if (interactive)
            face.ask = [&](const modeller::PanelRecord &panel, const std::string &opener) {
                return cli::askInTerminal(panel, opener, in, prompts);
            };
        // A test may call steps more than once, and each call must start from an empty report or
        // the steps of the run before would be counted too.
        report = {};
        int status = engine::runSteps(*host, *module, plan, face, report);
        shown = prompts.str();
        return status;
    }

    // A quad strip of three faces over eight points with two NORM maps holding per-polygon
    // values on the first face, and an "RGB " and an RGBA map with per-point values.
    void buildMesh()
    {
        // The builder adds to the fixture's present host, so a test that wants the mesh again
        // calls resetHost first.
        SceneBuilder scene(*host);
        // Points go up in pairs, two for each column: the index halved is x and its remainder is
        // y, so point 5 lies at (2, 1).
        for (int i = 0; i < 8; ++i)
            points.push_back(scene.point(float(i / 2), float(i % 2), 0));
        // Goes round the quad instead of in index order, which would cross it: face 0 is points 0,
        // 2, 3, 1 and face 1 is 2, 4, 5, 3, sharing the edge between points 2 and 3.
        for (int i = 0; i < 3; ++i)
            faces.push_back(scene.face({points[2 * i], points[2 * i + 2], points[2 * i + 3], points[2 * i + 1]}));
        // Each map gets values at two corners of the first face and nowhere else. That is why
        // erasing one of them is expected to remove 2 values, and why the tests that erase have to
        // select polygon 0.
        for (const char *name : {"normals", "smooth"}) {
            modeller::VMap &map = scene.vmap(NORM, name, 3);
            for (int corner : {0, 1})
                scene.cornerValue(map, points[corner], faces[0], {0, 0, 1});
        }
        modeller::VMap &paint = scene.vmap(RGB_, "Paint", 3);
        // The first component differs from point to point, 0.125 at point 1 and 0.375 at point 3,
        // so a copied colour can be told from the one it replaced.
        for (size_t i = 0; i < points.size(); ++i)
            scene.pointValue(paint, points[i], {float(i) / 8, 0.5f, 1});
        scene.vmap(RGBA, "Glow", 4);
    }

    // Looks in object 0 and dereferences the result at once, so it is only for maps that buildMesh
    // or the test has made.
    modeller::VMap &map(LWID type, const char *name) { return *host->scene.findVMap(0, type, name); }

    // What the latest call of steps left behind. Each call replaces both the report and the shown
    // text.
    engine::RunReport report;
    std::string shown;
    std::vector<modeller::PointIndex> points;
    std::vector<modeller::PolygonIndex> faces;
};

// The first command only asks which map to use and changes nothing; the module remembers the
// choice for the second. Both have to run in one module for the copy to find it.
TEST_F(StepRunnerTest, ColourMapChosenInOneStepIsCopiedByALaterStep)
{
    buildMesh();
    ASSERT_EQ(steps({"--answer", "#1", "CpyVC_RGBMap", "--mode", "points", "--select", "pnt:1,3", "Copy_VertCol"}),
              engine::kExitOk)
        << report.error;
    // Only commands get an entry in the report. The --mode and --select between them are steps of
    // the plan, but show up in what the next command worked on.
    ASSERT_EQ(report.steps.size(), 2u);

    const engine::StepReport &pick = report.steps[0];
    EXPECT_EQ(pick.step, "CpyVC_RGBMap");
    ASSERT_EQ(pick.panels.size(), 1u);
    EXPECT_EQ(pick.panels[0].title, "Sel VertColorMap 3");
    EXPECT_EQ(pick.panels[0].control, "list");
    // Only "Paint" is offered: "Glow" is an RGBA map with four components, and this command's list
    // holds the ones with three.
    EXPECT_EQ(pick.panels[0].entries, std::vector<std::string>{"Paint"});
    ASSERT_EQ(pick.panels[0].answers.size(), 1u);
    EXPECT_EQ(pick.panels[0].answers[0].answer, "entry #1");
    EXPECT_EQ(pick.panels[0].answers[0].source, "script");
    EXPECT_STREQ(engine::panelOutcomeName(pick.panels[0].outcome), "accepted");
    EXPECT_EQ(pick.panels[0].result, "Paint");
    EXPECT_TRUE(pick.changes.empty());

    // point 1 takes the colour of point 3, the last selected, which the report names as the source
    const engine::StepReport &copy = report.steps[1];
    // The source is counted like a selector's index: "pnt:1,3" selected two points and the later
    // one, 3, is reported.
    ASSERT_TRUE(copy.workedOn.source.has_value());
    EXPECT_FALSE(copy.workedOn.source->polygon);
    EXPECT_EQ(copy.workedOn.source->index, 3u);
    EXPECT_EQ(copy.result, 0);
    ASSERT_EQ(copy.messages.size(), 1u);
    EXPECT_EQ(copy.messages[0], (modeller::Message{modeller::MessageKind::Info, "Paint", std::nullopt}));
    // One value was set and none removed: point 1 was written, and point 3, which gave the colour,
    // does not count as a change.
    std::vector<modeller::EditChange> changed = {{false, RGB_, "Paint", false, 1, 0}};
    EXPECT_EQ(copy.changes, changed);
    EXPECT_EQ(support::values(map(RGB_, "Paint").pointValue(points[1]), 3),
              support::values(map(RGB_, "Paint").pointValue(points[3]), 3));
}

// Three ways to answer a panel from the script: by the entry's text, by its number from 1, and by
// cancelling it. The second map can be reached by "smooth" or by "#2", and both must erase the
// same one.
TEST_F(StepRunnerTest, ScriptedAnswersToTheMapPicker)
{
    struct Case {
        std::string answer;
        std::string outcome;
        std::string erased;  // the map whose values went, empty when none did
    };
    const Case cases[] = {
        {"smooth", "accepted", "smooth"},
        {"#1", "accepted", "normals"},
        {"#2", "accepted", "smooth"},
        {"cancel", "cancelled", ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer);
        // Erasing destroys the values, so every row needs a scene in which both maps still have
        // theirs.
        resetHost();
        buildMesh();
        // A cancel that the script asked for is a choice and not a failure, so this row too is
        // expected to end with kExitOk.
        ASSERT_EQ(steps({"--select", "pol:0", "--answer", test.answer, "Clear_NORM"}), engine::kExitOk) << report.error;
        ASSERT_EQ(report.steps.size(), 1u);
        ASSERT_EQ(report.steps[0].panels.size(), 1u);
        const engine::PanelReport &panel = report.steps[0].panels[0];
        EXPECT_EQ(panel.title, "Erase NORM");
        EXPECT_EQ(panel.control, "field");
        EXPECT_EQ(panel.label, "vmap");
        EXPECT_EQ(panel.entries, (std::vector<std::string>{"normals", "smooth"}));
        EXPECT_EQ(panel.initial, "normals");
        EXPECT_EQ(engine::panelOutcomeName(panel.outcome), test.outcome);
        if (test.erased.empty()) {
            EXPECT_TRUE(report.steps[0].changes.empty());
            continue;
        }
        EXPECT_EQ(panel.result, test.erased);
        // The two numbers are values set and values removed: nothing was written, and both corner
        // values on face 0 went.
        std::vector<modeller::EditChange> changed = {{false, NORM, test.erased, false, 0, 2}};
        EXPECT_EQ(report.steps[0].changes, changed);
        EXPECT_EQ(map(NORM, test.erased.c_str()).cornerValueCount(), 0u);
    }
}

// With neither an answer nor a terminal the run must stop instead of taking the field's first
// value. The error has to name the panel, the command and the option that would help.
TEST_F(StepRunnerTest, PanelWithoutAnAnswerOrATerminalStopsTheRun)
{
    buildMesh();
    EXPECT_EQ(steps({"--select", "pol:0", "Clear_NORM", "Clear_SketchCol"}), engine::kExitNoAnswer);
    ASSERT_EQ(report.steps.size(), 1u);  // the run stopped before Clear_SketchCol
    ASSERT_EQ(report.steps[0].panels.size(), 1u);
    EXPECT_STREQ(engine::panelOutcomeName(report.steps[0].panels[0].outcome), "unanswered");
    EXPECT_NE(report.error.find("panel \"Erase NORM\" of Clear_NORM needs an answer"), std::string::npos)
        << report.error;
    EXPECT_NE(report.error.find("--answer"), std::string::npos);
    // Nothing may be prompted when there is no terminal to read a reply from.
    EXPECT_TRUE(shown.empty());
}

TEST_F(StepRunnerTest, AnswersAPanelCannotTakeStopTheRun)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The second row is refused because the colour picker is a list, which takes only names it
    // holds. A field such as the one of Clear_NORM takes any text and leaves the check to the
    // command.
    const Case cases[] = {
        {{"--answer", "#3", "Clear_NORM"}, "answer entry #3 is past the 2 entries of panel \"Erase NORM\""},
        {{"--answer", "Nope", "CpyVC_RGBMap"}, "answer text \"Nope\" names no entry of panel \"Sel VertColorMap 3\""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.error);
        resetHost();
        buildMesh();
        EXPECT_EQ(steps(test.args), engine::kExitFileLacks);  // another file may have the entry
        EXPECT_EQ(report.error, test.error);
        // the panel tells that it refused the answer, not that it had none
        ASSERT_EQ(report.steps.back().panels.size(), 1u);
        // The answer is still recorded along with its source, so a reader of the report can see
        // what was turned down.
        EXPECT_STREQ(engine::panelOutcomeName(report.steps.back().panels[0].outcome), "refused");
        ASSERT_EQ(report.steps.back().panels[0].answers.size(), 1u);
        EXPECT_EQ(report.steps.back().panels[0].answers[0].source, "script");
    }
}

// Plays typed lines to a panel and checks the outcome, the exit status and the wording. A cancel
// typed here ends the run with kExitNoAnswer and an error, unlike one given with --answer, which
// lets the run go on.
TEST_F(StepRunnerTest, PanelsAskedInTheTerminal)
{
    struct Case {
        const char *command;
        std::string typed;
        std::string outcome;
        std::string result;
        int status;
    };
    // Clear_NORM shows a field with two presets and CpyVC_RGBAMap a list with one entry, and they
    // treat odd input differently. In a field "3" and "0" lie outside 1 to 2 and are asked again
    // until "1" is typed, while "Other" is taken as text. In the list "Missing" is asked again,
    // since only an entry will do.
    const Case cases[] = {
        {"Clear_NORM", "\n", "accepted", "normals", engine::kExitOk},  // Enter keeps the field
        {"Clear_NORM", "2\n", "accepted", "smooth", engine::kExitOk},
        {"Clear_NORM", "3\n0\n1\n", "accepted", "normals", engine::kExitOk},  // past the presets: asked again
        {"Clear_NORM", "=2\n", "accepted", "2", engine::kExitCommandWarned},  // a name that is a number: no such map
        {"Clear_NORM", "Other\n", "accepted", "Other", engine::kExitCommandWarned},
        {"Clear_NORM", "cancel\n", "cancelled", "", engine::kExitNoAnswer},
        {"Clear_NORM", "Cancel\n", "cancelled", "", engine::kExitNoAnswer},
        {"Clear_NORM", "", "cancelled", "", engine::kExitNoAnswer},  // the end of the input
        {"CpyVC_RGBAMap", "2\n1\n", "accepted", "Glow", engine::kExitOk},
        {"CpyVC_RGBAMap", "Missing\nGlow\n", "accepted", "Glow",
         engine::kExitOk},  // a name not in the list is asked again
    };
    std::string seen;  // what every case showed
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        resetHost();
        buildMesh();
        // The command under test stands between two others that open no panel, so the prompt has
        // to say "step 2 of 3", and the third shows whether the run went on.
        ASSERT_EQ(steps({"Clear_SketchCol", test.command, "Clear_SketchCol"}, true, test.typed), test.status)
            << report.error;
        // A run that goes wrong ends after its second step, so the third command is missing from
        // the report in every row that does not end with kExitOk.
        ASSERT_EQ(report.steps.size(), test.status == engine::kExitOk ? 3u : 2u);
        ASSERT_EQ(report.steps[1].panels.size(), 1u);
        const engine::PanelReport &panel = report.steps[1].panels[0];
        EXPECT_EQ(engine::panelOutcomeName(panel.outcome), test.outcome);
        EXPECT_EQ(panel.result, test.result);
        // However often the terminal asked again, the report holds one answer for the panel, not
        // each attempt.
        ASSERT_EQ(panel.answers.size(), 1u);
        EXPECT_EQ(panel.answers[0].source, "terminal");
        if (test.outcome == "cancelled") {
            EXPECT_EQ(report.error,
                      std::string(test.command) + " had its panel \"" + panel.title + "\" cancelled at the terminal");
        }
        // the panel says which step opened it
        EXPECT_NE(shown.find(std::string(test.command) + " (step 2 of 3) opened panel \"" + panel.title + "\"\n"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("cancel cancels"), std::string::npos) << shown;
        // Gathers the text of all rows, because the checks after the loop look for lines that only
        // some rows cause, such as the complaint about "Missing".
        seen += shown;
    }
    // the presets are shown numbered from 1, the one Enter takes marked
    EXPECT_NE(seen.find("    1  Glow  (default)\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("no entry \"Missing\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("no entry 2: the entries are numbered 1 to 1\n"), std::string::npos) << seen;
    // what the panels say fits a terminal of 80 columns
    std::istringstream lines(seen);
    // The length is counted in bytes, which equals columns as long as the text shown is plain
    // ASCII, as the names in this mesh are.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

// A field speaks of presets where a list speaks of entries, and its complaint adds a way out: with
// an equals sign in front, a number can be typed as text.
TEST_F(StepRunnerTest, TerminalFieldPanelMarksTheDefaultAndReasksPastThePresets)
{
    buildMesh();
    ASSERT_EQ(steps({"Clear_NORM"}, true, "3\n1\n"), engine::kExitOk) << report.error;
    EXPECT_NE(shown.find("  field \"vmap\": \"normals\"\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("    1  normals  (default)\n    2  smooth\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("no preset 3: the presets are numbered 1 to 2 (=3 types 3 into the field)\n"),
              std::string::npos)
        << shown;
}

TEST_F(StepRunnerTest, CommandReturningNonZeroStopsTheRun)
{
    buildMesh();
    // Makes the host turn down every call named "editBegin", so the command cannot start its edit
    // and returns non-zero. Other calls go through as usual.
    host->faults.refuse = [](std::string_view what) { return what == "editBegin"; };
    EXPECT_EQ(steps({"Clear_SketchCol", "Copy_PTag=7"}), engine::kExitCommandFailed);
    ASSERT_EQ(report.steps.size(), 1u);
    // The result keeps the number the command itself returned, while the status below is the exit
    // code the program derives from it.
    EXPECT_EQ(report.steps[0].result, 3);
    EXPECT_EQ(report.error, "Clear_SketchCol returned 3");
    EXPECT_EQ(report.steps[0].status, engine::kExitCommandFailed);
}

// A command can return zero and still have failed the user, so a warning counts as a failure. Each
// row is run twice: once to see the run stop at the warning, once with --keep-going to see it
// continue.
TEST_F(StepRunnerTest, StepThatWarnedOrGaveAnErrorFailsAndStopsTheRun)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
        int status;
    };
    // Each warning has its own cause: a typed name that is no map, one selected polygon where two
    // are needed, a colour copy with no map chosen, and a blank name. The blank one is given as
    // "=", from which the parser takes the equals sign and leaves empty text.
    const Case cases[] = {
        {{"--select", "pol:all", "--answer", "vert_normal", "Clear_NORM"},
         "Clear_NORM warned \"Not found\" / \"vert_normal\"",
         engine::kExitCommandWarned},
        {{"--select", "pol:0", "Copy_PTag=7"}, "Copy_PTag=7 warned \"need 2 or more\"", engine::kExitCommandWarned},
        {{"--select", "pol:all", "--mode", "points", "Copy_VertCol"},
         "Copy_VertCol warned \"need VertColorMap Select.\"",
         engine::kExitCommandWarned},
        {{"--select", "pol:all", "--answer", "=", "Set_NORM"},
         "Set_NORM warned \"blank name\"",
         engine::kExitCommandWarned},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.error);
        resetHost();
        reloadModule();  // no colour map chosen yet
        buildMesh();
        std::vector<std::string> args = test.args;
        // Clear_SketchCol comes last as a probe: it warns about nothing here, so its presence in
        // the report shows only whether the run went on.
        args.push_back("Clear_SketchCol");
        EXPECT_EQ(steps(args), test.status);
        EXPECT_EQ(report.error, test.error);
        ASSERT_EQ(report.steps.size(), 1u);  // the run stopped before Clear_SketchCol
        EXPECT_EQ(report.steps[0].status, test.status);

        // --keep-going runs the rest; the status still tells
        resetHost();
        // The module is loaded anew for the second run as well, so that both runs start from the
        // same state.
        reloadModule();
        buildMesh();
        args.push_back("--keep-going");
        EXPECT_EQ(steps(args), test.status);
        // With --keep-going the run itself has no error, since nothing stopped it. What went wrong
        // is kept in the failure of its step and in the exit status.
        EXPECT_TRUE(report.error.empty()) << report.error;
        ASSERT_EQ(report.steps.size(), 2u);
        EXPECT_FALSE(report.steps[0].failure.empty());
        EXPECT_TRUE(report.steps[1].failure.empty()) << report.steps[1].failure;
    }
}

// Draws the line between a failure and a remark: an info message, a cancel asked for by the script
// and a command with nothing to do all leave the step's failure empty.
TEST_F(StepRunnerTest, InfoMessagesAndScriptedCancelsDoNotFail)
{
    buildMesh();
    // Mode "other" is neither points nor polygons, so Copy_VertCol gives its message and does
    // nothing. It does so with an info message, which is why the next two commands still run.
    EXPECT_EQ(steps({"--mode", "other", "Copy_VertCol", "--answer", "cancel", "Clear_NORM", "--select", "pol:all",
                     "Clear_SketchCol"}),
              engine::kExitOk)
        << report.error;
    ASSERT_EQ(report.steps.size(), 3u);
    EXPECT_EQ(report.steps[0].messages.at(0).line1, "need Pnt or Pol mode.");
    EXPECT_STREQ(engine::panelOutcomeName(report.steps[1].panels.at(0).outcome), "cancelled");
    for (const engine::StepReport &step : report.steps)
        EXPECT_TRUE(step.failure.empty()) << step.failure;
}

TEST_F(StepRunnerTest, PanelMadeButNeverShownIsReportedSo)
{
    // no colour maps: the picker says so without opening its panel
    SceneBuilder scene(*host);
    // One triangle and no maps at all, so the picker has nothing to offer. Its panel is made but
    // not opened, and no answer is needed although there is none.
    scene.face({scene.point(0, 0, 0), scene.point(1, 0, 0), scene.point(1, 1, 0)});
    ASSERT_EQ(steps({"CpyVC_RGBMap"}), engine::kExitOk) << report.error;
    ASSERT_EQ(report.steps.at(0).panels.size(), 1u);
    EXPECT_STREQ(engine::panelOutcomeName(report.steps[0].panels[0].outcome), "not shown");
    EXPECT_EQ(report.steps[0].messages.at(0).line1, "Not found entry");
}

// An answer is tied to the command after it and may not drift to a later one. Any left over is
// reported as a mistake in the arguments, because the command that held it ran and had no use for
// it.
TEST_F(StepRunnerTest, AnswersBelongToTheCommandTheyPrecede)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: the run goes through
    };
    // In the second row the first "#1" answers the only panel and the other is left, so the
    // message counts panels: "it showed 1 panel". The third row gives each command exactly the one
    // it needs.
    const Case cases[] = {
        // the first command's answer never reaches the second one's panel
        {{"--answer", "MyColours", "Clear_SketchCol", "--answer", "#2", "Clear_NORM"},
         "--answer MyColours given for Clear_SketchCol went unused: it showed no panel"},
        {{"--answer", "#1", "--answer", "#1", "CpyVC_RGBMap"},
         "--answer #1 given for CpyVC_RGBMap went unused: it showed 1 panel"},
        {{"--answer", "#1", "CpyVC_RGBMap", "--answer", "#2", "Clear_NORM"}, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        resetHost();
        buildMesh();
        EXPECT_EQ(steps(test.args), test.error.empty() ? engine::kExitOk : engine::kExitUsage);
        EXPECT_EQ(report.error, test.error);
    }
    // the answer given for Clear_NORM was the one its panel took
    EXPECT_EQ(report.steps.at(1).panels.at(0).result, "smooth");
}

// Checks the figures in workedOn: which layers were in the foreground, how many points and
// polygons they held and how many of those were selected, and which element a copying command
// would take as its source.
TEST_F(StepRunnerTest, ReportTellsWhatEachStepWasHanded)
{
    // file layers 0 and 1, two faces each; the copying commands' source is the last selected
    SceneBuilder scene(*host);
    auto corner = [&](float x, float z) { return scene.point(x, 0, z); };
    // The two triangles of layer 1 share four points, and the two of layer 2 share three, wound in
    // opposite directions. With both layers in the foreground that makes 7 points and 4 polygons,
    // the totals in the rows below.
    std::vector<modeller::PointIndex> first = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
    scene.face({first[0], first[1], first[2]});
    scene.face({first[0], first[2], first[3]});
    scene.useLayer(scene.layer(1, false));
    std::vector<modeller::PointIndex> second = {corner(0, 5), corner(1, 5), corner(1, 6)};
    scene.face({second[0], second[1], second[2]});
    scene.face({second[2], second[1], second[0]});
    // each face its own surface, so that a copy shows which face was its source
    auto nameSurfaces = [&] {
        // Writes the storage index into the name, so the surface found on a face later tells which
        // face it came from. It runs before every row, since a copy overwrites the names.
        for (modeller::PolygonIndex face{0}; indexValue(face) < 4; ++face)
            host->scene.setTagText(face, SURF, ("face " + std::to_string(indexValue(face))).c_str());
    };

    // The fields after the arguments are the expected values, in the order in which they are
    // compared at the end of the loop.
    struct Case {
        std::vector<std::string> args;  // before the command, which comes last
        std::vector<int> layers;
        int mode;
        uint32_t selectedPoints, points, selectedPolygons, polygons;
        std::optional<modeller::SourceElement> source;
    };
    // Indices run over the whole foreground and layers count from 1. With both layers, polygons 0
    // and 1 are layer 1's and 2 and 3 are layer 2's, so "pol:0,2" gives source 2 in layer 2. The
    // mode decides which kind of element is the source: with points and polygons both selected,
    // points mode names point 5 and polygons mode names polygon 1.
    const Case cases[] = {
        {{"--select", "pol:all", "Copy_PTag=7"}, {1}, LWM_MODE_POLYGON, 0, 4, 2, 2, modeller::SourceElement{true, 1, 1}},
        {{"--layer", "2,1", "--select", "pol:0,2", "Copy_PTag=7"},
         {1, 2},
         LWM_MODE_POLYGON,
         0,
         7,
         2,
         4,
         modeller::SourceElement{true, 2, 2}},
        {{"--layer", "1,2", "--select", "pol:1,2", "--layer", "1", "Copy_PTag=7"},
         {1},
         LWM_MODE_POLYGON,
         0,
         4,
         1,
         2,
         std::nullopt},  // one selected polygon in the foreground: nothing to copy
        {{"--layer", "1,2", "--mode", "points", "--select", "pnt:0-5", "--select", "pol:all", "Copy_VertCol"},
         {1, 2},
         LWM_MODE_POINT,
         6,
         7,
         4,
         4,
         modeller::SourceElement{false, 5, 2}},
        {{"--layer", "1,2", "--select", "pnt:all", "--select", "pol:0,1", "Copy_VertCol"},
         {1, 2},
         LWM_MODE_POLYGON,
         7,
         7,
         2,
         4,
         modeller::SourceElement{true, 1, 1}},
        {{"--layer", "2", "--mode", "other", "--select", "pnt:all", "Copy_VertCol"},
         {2},
         LWM_MODE_OTHER,
         3,
         3,
         0,
         2,
         std::nullopt},
        {{"--layer", "1", "--select", "pol:all", "Clear_SketchCol"}, {1}, LWM_MODE_POLYGON, 0, 4, 2, 2, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        // One scene serves every row, so the selection, the mode and the surface names are put
        // back by hand. A row without --mode relies on the polygon mode set here.
        host->scene.clearSelection();
        host->selectionMode = LWM_MODE_POLYGON;
        nameSurfaces();
        // The exit status is left unchecked, because some rows end in a warning: the third leaves
        // Copy_PTag with one selected polygon. The step is reported all the same.
        steps(test.args);
        ASSERT_FALSE(report.steps.empty()) << report.error;
        const modeller::WorkedOn &worked = report.steps.back().workedOn;
        EXPECT_EQ(worked.layers, test.layers);
        EXPECT_EQ(worked.mode, test.mode);
        EXPECT_EQ(worked.selectedPoints, test.selectedPoints);
        EXPECT_EQ(worked.points, test.points);
        EXPECT_EQ(worked.selectedPolygons, test.selectedPolygons);
        EXPECT_EQ(worked.polygons, test.polygons);
        ASSERT_EQ(worked.source.has_value(), test.source.has_value());
        // Without a source there is nothing to compare and no copy to look for.
        if (!test.source) continue;
        EXPECT_EQ(worked.source->polygon, test.source->polygon);
        EXPECT_EQ(worked.source->index, test.source->index);
        EXPECT_EQ(worked.source->layer, test.source->layer);
        // Only Copy_PTag moves surfaces; the other commands in the table would leave the names as
        // they were.
        if (report.steps.back().step != "Copy_PTag=7") continue;
        // every selected face took the surface of the one reported, counted over the foreground
        std::vector<modeller::PolygonIndex> foreground;
        // Rebuilds the list that the reported index counts into, by putting the polygons of the
        // foreground layers one after another in the host's order.
        const modeller::Object &object = host->scene.object(0);
        for (uint32_t layer : object.foregroundInHostOrder())
            foreground.insert(foreground.end(), object.layers[layer].polygons.begin(),
                              object.layers[layer].polygons.end());
        // Turns the reported index into a face of the scene and takes the name that face was given
        // before the run. In the second row index 2 is the face named "face 2".
        const std::string surface = "face " + std::to_string(indexValue(foreground.at(worked.source->index)));
        for (modeller::PolygonIndex face : foreground) {
            // Faces that are not selected keep their own names, so only the selected ones are
            // compared.
            if (!host->scene.polygon(face).selected) continue;
            EXPECT_EQ(host->scene.tagText(face, SURF), surface) << indexValue(face);
        }
    }
}

// Copy_PTag scans fast from build 998 on, so its scan shows which build the host reports.
TEST_F(StepRunnerTest, BuildStepHoldsForTheCommandsAfterIt)
{
    // The flag tells whether the fast scan is expected. The last row sets the build twice, and the
    // later 998 has to win over 997.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--select", "pol:all", "Copy_PTag=7"}, true},  // the default build
        {{"--build", "997", "--select", "pol:all", "Copy_PTag=7"}, false},
        {{"--build", "997", "--build", "998", "--select", "pol:all", "Copy_PTag=7"}, true},
    };
    for (const auto &[args, fast] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        resetHost();
        // buildMesh appends to both lists, so they are emptied to hold just the mesh of the new
        // scene.
        points.clear();
        faces.clear();
        buildMesh();
        ASSERT_EQ(steps(args), engine::kExitOk) << report.error;
        // Checks both counters, so that exactly one scan was made and it was of the right sort.
        EXPECT_EQ(host->count("fastPolyScan"), fast ? 1u : 0u);
        EXPECT_EQ(host->count("polyScan"), fast ? 0u : 1u);
    }
}

// Set_NORM never reached its panel, so its answer was left over, but not through a mistake in the
// arguments. The exit status is therefore that of the warning and not kExitUsage, which an unused
// answer gets otherwise.
TEST_F(StepRunnerTest, AnAnswerLeftByACommandThatFailedBeforeItsPanelTakesTheFailure)
{
    // two foreground layers: Set_NORM warns before its panel, which the file caused
    SceneBuilder scene(*host);
    scene.face({scene.point(0, 0, 0), scene.point(1, 0, 0), scene.point(1, 1, 0)});
    scene.useLayer(scene.layer(1, true));
    scene.face({scene.point(0, 0, 1), scene.point(1, 0, 1), scene.point(1, 1, 1)});
    EXPECT_EQ(steps({"--layer", "all", "--select", "pol:all", "--answer", "Smooth", "Set_NORM", "Clear_SketchCol"}),
              engine::kExitCommandWarned);
    // The message joins both facts, the unused answer and the warning that explains it, so the
    // user does not go looking for a fault in --answer.
    EXPECT_EQ(report.error, "--answer Smooth given for Set_NORM went unused: it warned \"only for 1 Layer\" before "
                            "its panel");
    ASSERT_EQ(report.steps.size(), 1u);
    EXPECT_EQ(report.steps[0].failure, "warned \"only for 1 Layer\"");
    EXPECT_EQ(report.steps[0].status, engine::kExitCommandWarned);
}

// The program counts layers from 1 while the file's own numbers start at 0. The test marks a face
// in each layer and sees which one loses its mark.
TEST_F(StepRunnerTest, LayersAreNumberedFromOne)
{
    // file layers 0 and 1, each with one coloured face; --layer 2 is file layer 1
    SceneBuilder scene(*host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0);
    auto first = scene.face({a, b, c});
    scene.useLayer(scene.layer(1, false));
    auto d = scene.point(0, 0, 1), e = scene.point(1, 0, 1), f = scene.point(1, 1, 1);
    auto second = scene.face({d, e, f});
    scene.tag(first, COLR, "Red");
    scene.tag(second, COLR, "Red");

    // "pol:all" reaches only the foreground, which --layer 2 has narrowed to the second layer, so
    // the face in the first keeps its colour.
    ASSERT_EQ(steps({"--layer", "2", "--select", "pol:all", "Clear_SketchCol"}), engine::kExitOk) << report.error;
    EXPECT_STREQ(host->scene.tagText(first, COLR), "Red");
    EXPECT_EQ(host->scene.tagText(second, COLR), nullptr);
    // One tag was removed and none set. A tag change has no map name, hence the empty text.
    std::vector<modeller::EditChange> changed = {{true, COLR, "", false, 0, 1}};
    EXPECT_EQ(report.steps[0].changes, changed);

    // what the file lacks fails that file, not the arguments
    EXPECT_EQ(steps({"--layer", "1,3", "Clear_SketchCol"}), engine::kExitFileLacks);
    // Layer 1 exists, but one number that the object lacks is enough to turn the whole list down.
    // The message lists the layers there are, counted from 1.
    EXPECT_EQ(report.error, "--layer 1,3: the object has no layer 3 (its layers: 1, 2)");
    EXPECT_TRUE(report.steps.empty());

    // all, a range (the layers it holds) and a name
    for (const char *layers : {"all", "1-5", "name=Second"}) {
        SCOPED_TRACE(layers);
        // Only the second layer gets a name, so "name=Second" must pick that one alone, while the
        // other two spellings pick both.
        host->scene.object(scene.object).layers[1].name = "Second";
        // A range takes the layers that exist within it, so "1-5" works on an object with two,
        // whereas the single number 3 above was an error. The colours may already be gone by now;
        // only the layers worked on matter here.
        ASSERT_EQ(steps({"--layer", layers, "--select", "pol:all", "Clear_SketchCol"}), engine::kExitOk) << report.error;
        EXPECT_EQ(report.steps[0].workedOn.layers,
                  (std::string(layers) == "name=Second" ? std::vector<int>{2} : std::vector<int>{1, 2}));
    }
    // A name that no layer has is the file's lack too. The message lists the names there are, and
    // the unnamed first layer does not appear in it.
    EXPECT_EQ(steps({"--layer", "name=Third", "Clear_SketchCol"}), engine::kExitFileLacks);
    EXPECT_EQ(report.error,
              "--layer name=Third: the object has no layer named \"Third\" (its layer names: \"Second\")");
}

}  // namespace
