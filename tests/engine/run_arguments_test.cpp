// The arguments of `tessivane run` read into steps, and the answers of --answer, each held by the
// command it precedes.
#include <gtest/gtest.h>

#include "engine/answers.h"
#include "engine/run_arguments.h"

namespace {

using engine::Step;
using modeller::PanelAnswer;

// One long command line mixes options of the run with steps. Options such as --json, -o and
// --keep-going set fields of the plan wherever they stand, while the seven others that act on the
// scene become steps in the order given.
TEST(RunArguments, StepsInTheOrderGiven)
{
    engine::RunPlan plan;
    std::string error;
    ASSERT_TRUE(
        engine::parseRunArguments({"--json",   "head.lwo",     "--layer",     "2,1",    "--select", "pol:surf=Skin",
                                "--mode",   "points",       "--deselect",  "pnt:3",  "--build",  "997",
                                "--answer", "#2",           "--answer",    "Cancel", "Set_NORM", "-o",
                                "out.lwo",  "--keep-going", "Copy_PTag=5", "-v"},
                               plan, error))
        << error;
    EXPECT_EQ(plan.inputs, std::vector<std::string>{"head.lwo"});
    EXPECT_EQ(plan.output, "out.lwo");
    EXPECT_TRUE(plan.json);
    EXPECT_TRUE(plan.keepGoing);
    EXPECT_TRUE(plan.verbose);
    EXPECT_FALSE(plan.quiet);
    ASSERT_EQ(plan.steps.size(), 7u);
    EXPECT_EQ(plan.steps[0].kind, Step::Kind::Layer);
    // "2,1" stays two ranges in the order typed, not sorted, and a single number is a range whose
    // first and last are equal.
    ASSERT_EQ(plan.steps[0].layers.ranges.size(), 2u);
    EXPECT_EQ(plan.steps[0].layers.ranges[0].first, 2u);
    EXPECT_EQ(plan.steps[0].layers.ranges[1].last, 1u);
    EXPECT_EQ(plan.steps[1].kind, Step::Kind::Select);
    EXPECT_EQ(plan.steps[1].selection.filter, engine::Selector::Filter::Surface);
    EXPECT_EQ(plan.steps[1].selection.name, "Skin");
    EXPECT_EQ(plan.steps[2].mode, LWM_MODE_POINT);
    EXPECT_EQ(plan.steps[3].kind, Step::Kind::Deselect);
    EXPECT_EQ(plan.steps[3].selection.target, engine::Selector::Target::Points);
    EXPECT_EQ(plan.steps[4].build, 997u);
    EXPECT_EQ(plan.steps[5].command, "Set_NORM");
    EXPECT_EQ(plan.steps[5].argument, "");
    // Both answers stood before Set_NORM, so it holds them in that order. The -o after it changes
    // nothing about that.
    ASSERT_EQ(plan.steps[5].answers.size(), 2u);
    EXPECT_EQ(plan.steps[5].answers[0].answer.kind, PanelAnswer::Kind::Index);
    // Entries are typed from 1 and stored from 0, so "#2" is number 1. The text as typed is kept
    // in given, which messages can then quote.
    EXPECT_EQ(plan.steps[5].answers[0].answer.number, 1);
    EXPECT_EQ(plan.steps[5].answers[0].given, "#2");
    EXPECT_EQ(plan.steps[5].answers[1].answer.kind, PanelAnswer::Kind::Cancel);
    EXPECT_EQ(plan.steps[6].command, "Copy_PTag");
    EXPECT_EQ(plan.steps[6].argument, "5");
    EXPECT_EQ(plan.steps[6].given, "Copy_PTag=5");
    // An answer goes to the next command alone: Set_NORM took both, so none is left for Copy_PTag.
    EXPECT_TRUE(plan.steps[6].answers.empty());
}

// Each row is one command line that must be turned down with a message that tells the user what to
// type instead. A row with several arguments is wrong in one respect, so the message shows which
// check caught it.
TEST(RunArguments, UsageFaults)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The bad values sit at the edges of what is taken: layer 0 where counting starts at 1, a list
    // that ends in a comma, a range that runs backwards, a name left empty, and a build of -1
    // below the range 0 to 4095. An entry number too large for an int, such as 99999999999, has to
    // give the same message as 0.
    const Case cases[] = {
        {{}, "run needs an object file"},
        {{"--layer", "1"}, "run needs an object file"},
        {{"a.lwo", "--layer", "0"}, "--layer takes all, layer numbers from 1 and ranges separated by commas"},
        {{"a.lwo", "--layer", "1,"}, "--layer takes all, layer numbers from 1 and ranges separated by commas"},
        {{"a.lwo", "--layer", "3-1"}, "--layer takes all, layer numbers from 1 and ranges separated by commas"},
        {{"a.lwo", "--layer", "name="}, "--layer takes all, layer numbers from 1 and ranges separated by commas"},
        {{"a.lwo", "--suffix", "a/b"}, "--suffix is added to each output's name"},
        {{"a.lwo", "--suffix", "-x", "-o", "b.lwo"}, "--suffix shapes the names --out-dir DIR writes"},
        {{"a.lwo", "--base", "in"}, "--base shapes the names --out-dir DIR and --view-dir PAGES write"},
        {{"a.lwo", "Copy_PTag=abc"}, "Copy_PTag takes a number from 1 to 7"},
        {{"a.lwo", "--deselect", "none"}, "--deselect none deselects nothing; --select none clears the selection"},
        {{"a.lwo", "--select", "pol:type=BONES"}, "\"pol:type=BONES\" is no selection"},
        {{"a.lwo", "--select", "pnt:surf=Skin"}, "\"pnt:surf=Skin\" is no selection"},
        {{"a.lwo", "--build", "-1"}, "--build takes a host build from 0 to 4095, not -1"},
        {{"a.lwo", "--mode", "edges"}, "--mode is points, polygons or other, not edges"},
        {{"a.lwo", "-o"}, "-o needs a value"},
        {{"a.lwo", "-o", ""}, "-o needs a path"},
        {{"a.lwo", "-x"}, "unknown option -x"},
        {{"a.lwo", "Clear_NORM", "--answer", "smooth"},
         "--answer smooth comes after the last command: an answer goes before the command whose panel it answers"},
        {{"a.lwo", "--answer", "#0", "Clear_NORM"}, "--answer #0: entries are counted from 1 (=#0 types the text"},
        {{"a.lwo", "--answer", "#99999999999", "Clear_NORM"}, "--answer #99999999999: entries are counted from 1"},
        {{"a.lwo", "-q", "-v"}, "-q and -v cannot go together"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        engine::RunPlan plan;
        std::string error;
        EXPECT_FALSE(engine::parseRunArguments(test.args, plan, error));
        // Only as many characters as the row gives are compared, so a row may hold just the start
        // of a long message. For that reason a row's text must begin where the message begins.
        EXPECT_EQ(error.substr(0, test.error.size()), test.error);
    }
}

// Reads each answer and then writes it back in words, so parseAnswer and answerText are held to
// the same counting: "#12" is stored as 11 and named "entry #12" again.
TEST(Answers, ReadAndNamed)
{
    struct Case {
        const char *given;
        PanelAnswer::Kind kind;
        int number;
        std::string text;
        std::string named;
    };
    // A number sign makes an entry only when digits alone follow it; "#2a" and "#" are plain text.
    // The word cancel counts in any case but only as the whole answer. One leading equals sign is
    // taken off and the rest is text whatever it looks like, so "=#2" gives "#2" and "==" gives
    // "=".
    const Case cases[] = {
        {"smooth", PanelAnswer::Kind::Text, 0, "smooth", "text \"smooth\""},
        {"#1", PanelAnswer::Kind::Index, 0, "", "entry #1"},
        {"#12", PanelAnswer::Kind::Index, 11, "", "entry #12"},
        {"#2a", PanelAnswer::Kind::Text, 0, "#2a", "text \"#2a\""},
        {"#", PanelAnswer::Kind::Text, 0, "#", "text \"#\""},
        {"cancel", PanelAnswer::Kind::Cancel, 0, "", "cancel"},
        {"CANCEL", PanelAnswer::Kind::Cancel, 0, "", "cancel"},
        {"cancelled", PanelAnswer::Kind::Text, 0, "cancelled", "text \"cancelled\""},
        {"=cancel", PanelAnswer::Kind::Text, 0, "cancel", "text \"cancel\""},  // a name, typed as it is
        {"=#2", PanelAnswer::Kind::Text, 0, "#2", "text \"#2\""},
        {"==", PanelAnswer::Kind::Text, 0, "=", "text \"=\""},
        {"", PanelAnswer::Kind::Text, 0, "", "text \"\""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.given);
        PanelAnswer answer;
        std::string error;
        // Every row has to parse, the empty answer included, since it is text that happens to be
        // empty. The answers that are turned down, such as "#0", are among the usage faults.
        ASSERT_TRUE(engine::parseAnswer(test.given, answer, error)) << error;
        EXPECT_EQ(answer.kind, test.kind);
        EXPECT_EQ(answer.number, test.number);
        EXPECT_EQ(answer.text, test.text);
        EXPECT_EQ(engine::answerText(answer), test.named);
    }
}

}  // namespace

namespace {

// Which arguments are inputs, what a command's argument may be, and what each batch file shares.
TEST(RunArguments, InputsOutputsAndCommandArguments)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> inputs;  // empty: a usage error
        std::string error;                // part of it
    };
    // The words "the module" in the first row are a marker and not part of a message: that line
    // parses, and c.lwo becomes a step because it follows a command. After a "--" the dashes lose
    // their meaning, so in the third row even Clear_NORM is an input, and in the fourth the second
    // "--" is one too.
    const Case cases[] = {
        {{"a.lwo", "dir/b", "Clear_NORM", "c.lwo"}, {}, "the module"},  // a file after a step is no input
        {{"a.lwo", "dir/b", "-", "Clear_NORM", "--out-dir", "out"}, {"a.lwo", "dir/b", "-"}, ""},
        {{"--", "-odd.lwo", "Clear_NORM"}, {"-odd.lwo", "Clear_NORM"}, ""},  // after "--" every argument is a file
        {{"a.lwo", "--select", "pol:all", "FixMirrorEdgeWgt", "--", "--select", "-", "--", "b"},
         {"a.lwo", "--select", "-", "--", "b"},
         ""},
        {{"a.lwo", "b.lwo", "-o", "x.lwo"}, {}, "-o names one output"},
        {{"a.lwo", "-j", "4"}, {"a.lwo"}, ""},
        {{"a.lwo", "-j", "many"}, {}, "-j takes the number of files"},
        {{"a.lwo", "--selct", "pol:all"}, {}, "unknown option --selct: did you mean --select?"},
        {{"a.lwo", "Copy_PTag=foo"}, {}, "Copy_PTag takes a number from 1 to 7"},
        {{"a.lwo", "Copy_PTag=8"}, {}, "Copy_PTag takes a number from 1 to 7"},
        {{"a.lwo", "Copy_PTag=1", "Copy_PTag=7", "Copy_PTag="}, {"a.lwo"}, ""},
        {{"a.lwo", "Set_PTagBoneUp=-Z"}, {}, "Set_PTagBoneUp takes the axis X, Y or Z"},
        {{"a.lwo", "Set_PTagBoneUp=x"}, {}, "Set_PTagBoneUp takes the axis X, Y or Z"},
        {{"a.lwo", "Set_PTagBoneUp=X", "Set_PTagBoneUp=Y", "Set_PTagBoneUp"}, {"a.lwo"}, ""},
        {{"a.lwo", "Clear_NORM=Normals"}, {}, "Clear_NORM takes no argument"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        engine::RunPlan plan;
        std::string error;
        bool parsed = engine::parseRunArguments(test.args, plan, error);
        if (test.inputs.empty()) {
            // With no inputs expected, parsing has to fail, except in the row with the marker,
            // where it is allowed to succeed.
            EXPECT_FALSE(parsed && test.error != "the module");
            // The search may match anywhere in the message, unlike the usage faults above, which
            // are compared from the start.
            if (!parsed) EXPECT_NE(error.find(test.error), std::string::npos) << error;
            else EXPECT_EQ(plan.steps.back().command, "c.lwo");  // left for the module's check
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(plan.inputs, test.inputs);
    }

    // every file of a batch takes the steps, not the inputs or where the outputs go
    engine::RunPlan plan;
    std::string error;
    ASSERT_TRUE(engine::parseRunArguments({"a.lwo", "b.lwo", "--select", "pol:all", "-j", "2", "--json", "--out-dir",
                                        "out", "FixMirrorEdgeWgt"},
                                       plan, error))
        << error;
    // The arguments that each file takes keep their order, and an option keeps its value beside
    // it. The inputs, "-j 2" and "--out-dir out" are gone from the list and are found in the
    // plan's own fields instead.
    EXPECT_EQ(plan.shared, (std::vector<std::string>{"--select", "pol:all", "--json", "FixMirrorEdgeWgt"}));
    EXPECT_EQ(plan.outDir, "out");
    EXPECT_EQ(plan.jobs, 2u);
}

}  // namespace
