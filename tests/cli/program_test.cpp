// The whole `tessivane` program run in-process on the sample objects of examples/: its
// subcommands, its usage and file errors, and the safety of its output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/program.h"
#include "engine/exit_status.h"
#include "modeller/formats/object_formats.h"
#include "support/lwo2_bytes.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using support::kExamples;

using support::fileBytes;

// Shared fixture for the tests below. They use members inherited from support::ProgramRunTest:
// program(args) runs the command line and returns its exit status, output and errors then hold
// what that run wrote, sample(name) puts a sample object into folder and returns its path, and
// module lists the commands. A later call of program() replaces output and errors, so a test
// checks them before its next run.
class ProgramTest : public support::ProgramRunTest {
protected:
    ProgramTest() : ProgramRunTest("tessivane-cli") {}
};

// One table covers help, version and command-line mistakes. A row passes when the exit status
// matches and its text occurs somewhere in what the run printed, so adding a case means adding a
// row and no code.
TEST_F(ProgramTest, HelpVersionAndUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown;  // in the output or the errors
    };
    // The sample is used where it lies instead of being copied. That is fine as long as no row
    // passes -o, since a run without it writes no object.
    const std::string rig = kExamples + "/rig.lwo";
    const Case cases[] = {
        {{"--help"}, engine::kExitOk, "usage: tessivane [--module PATH] SUBCOMMAND"},
        {{"help"}, engine::kExitOk, "usage: tessivane [--module PATH] SUBCOMMAND"},
        {{"help", "run"}, engine::kExitOk, "usage: tessivane run FILE..."},
        {{"help", "Set_NORM"}, engine::kExitOk, "panel \"Set NORM\": a field \"vmap\""},
        {{"Copy_PTag", "--help"}, engine::kExitOk, "argument: MASK, a number from 1 to 7"},
        {{"help", "Set_NROM"}, engine::kExitUsage, "no help on Set_NROM: did you mean Set_NORM?"},
        {{"Set_NORM"}, engine::kExitUsage, "Set_NORM is a command of the module"},
        {{"lsit"}, engine::kExitUsage, "unknown subcommand lsit: did you mean list?"},
        {{"version"}, engine::kExitOk, "file version 0.1.5.0"},
        {{"run", rig, "Clear_SketchCool"},
         engine::kExitUsage,
         "no command Clear_SketchCool: did you mean Clear_SketchCol?"},
        {{"run", rig, "Copy_PTag=foo"}, engine::kExitUsage, "Copy_PTag takes a number from 1 to 7"},
        {{"run", rig, "Set_PTagBoneUp=-Z"}, engine::kExitUsage, "Set_PTagBoneUp takes the axis X, Y or Z"},
        {{"run", rig, "--select=pol:all", "--mode=points", "Clear_SketchCol"},
         engine::kExitOk,
         "Clear_SketchCol: result 0"},
        {{"info", "--pollygons", rig}, engine::kExitUsage, "did you mean --polygons?"},
        {{"list", "--help"}, engine::kExitOk, "usage: tessivane list"},
        {{"info", "--help"}, engine::kExitOk, "usage: tessivane info FILE"},
        {{"run", "--help"}, engine::kExitOk, "(default: " + std::to_string(modeller::Host::kDefaultBuild) + ")"},
        {{"--version"}, engine::kExitOk, "tessivane 1.0.0"},
        {{"/?"}, engine::kExitOk, "usage: tessivane [--module PATH] SUBCOMMAND"},
        {{"-?"}, engine::kExitOk, "usage: tessivane [--module PATH] SUBCOMMAND"},
        {{"run", "/?"}, engine::kExitOk, "usage: tessivane run FILE..."},
        {{"info", rig, "-?"}, engine::kExitOk, "usage: tessivane info FILE"},
        {{"run", rig, "--name-encoding", "sjis"}, engine::kExitUsage, "--name-encoding is utf-8 or cp932"},
        {{}, engine::kExitUsage, "no subcommand given"},
        {{"paint"}, engine::kExitUsage, "unknown subcommand paint"},
        {{"run"}, engine::kExitUsage, "run needs an object file"},
        {{"run", rig, "--bogus"}, engine::kExitUsage, "unknown option --bogus"},
        {{"run", rig, "--select"}, engine::kExitUsage, "--select needs a value"},
        {{"run", rig, "--select", "pol:3-1"}, engine::kExitUsage, "\"pol:3-1\" is no selection"},
        {{"run", rig, "--select", "pol:99", "Clear_SketchCol"},
         engine::kExitFileLacks,  // what the file lacks is no usage error
         "polygon index 99 is past the last one: the foreground layers hold 3 polygons"},
        {{"run", rig, "--mode", "edges"}, engine::kExitUsage, "--mode is points, polygons or other"},
        {{"run", rig, "--build", "5000"}, engine::kExitUsage, "--build takes a host build from 0 to 4095"},
        {{"run", rig, "Clear_Everything"}, engine::kExitUsage, "the module has no command Clear_Everything"},
        {{"info"}, engine::kExitUsage, "info needs an object file"},
        {{"info", kExamples + "/missing.lwo"}, engine::kExitFile, "missing.lwo"},
        {{"info", kExamples + "/make_examples.cpp"}, engine::kExitFile, "make_examples.cpp"},
        {{"run", kExamples + "/missing.lwo", "Clear_SketchCol"}, engine::kExitFile, "missing.lwo"},
    };
    // Failures are reported with EXPECT, so a broken row does not hide the rows after it; the
    // trace names the arguments of the row that failed.
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        EXPECT_EQ(program(test.args), test.status);
        // Both streams are searched as one text, so this table does not pin down which of them a
        // message goes to. RunTimeErrorsGoToStandardErrorAndTheReportToStandardOutput checks that
        // separation for failing runs.
        EXPECT_NE((output + errors).find(test.shown), std::string::npos) << output << errors;
    }
}

// Every help, the program's, each subcommand's and each command's, fits 80 columns.
TEST_F(ProgramTest, EveryHelpFitsEightyColumns)
{
    // The fixed part of the list holds the program's own help pages. The loop after it adds one
    // page for each command the module reports, so a new command is covered without a change here.
    std::vector<std::vector<std::string>> helps = {{"help"},          {"list", "--help"}, {"info", "--help"},
                                                   {"run", "--help"}, {"help", "help"},   {"version", "--help"},
                                                   {"view", "--help"}};
    for (const modeller::ServerInfo &server : module->servers())
        helps.push_back({server.name, "--help"});
    for (const std::vector<std::string> &args : helps) {
        SCOPED_TRACE(testing::PrintToString(args));
        ASSERT_EQ(program(args), engine::kExitOk) << errors;
        // An empty page would pass the width check, as it has no lines to measure. Asking for more
        // than 150 bytes makes sure that there is a real page to check.
        EXPECT_GT(output.size(), 150u);
        // The width is measured with size(), which counts bytes: a character that takes three
        // bytes in UTF-8 counts as three of the 80 columns.
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
    // a command's help names every message the module can give it
    ASSERT_EQ(program({"help", "Set_PTagBoneUp"}), engine::kExitOk);
    // These are searched in the output of the run just above, so that run has to stay directly
    // before this loop. The last entry includes its quotation marks, which keeps it from matching
    // "err" inside a longer word.
    for (const char *message : {"need skelegon", "Pol&Pnt Mismatch. pol(N):pnt(M)", "Set to BNUP.",
                                "Set 1UpVec to BNUP.", "Set +X to BNUP.", "\"err\""})
        EXPECT_NE(output.find(message), std::string::npos) << message;
}

// Builds its ProgramIo by hand, because the module path is the very thing under test and has to
// name a file that is not there.
TEST_F(ProgramTest, ModuleBesideTheProgramIsTheDefaultAndAMissingOneIsAFileError)
{
    std::ostringstream out, err;
    std::istringstream in;
    // The last value is the module path. The two string streams take the place of standard output
    // and standard error, so the message can be read back after the call.
    cli::ProgramIo io{out, err, in, false, "/nonexistent/Tessivane.p"};
    io.programPath = TESSIVANE_PROGRAM;
    // No --module is given, so the path in io is the one tried. The failure counts as a file
    // error, not as a usage error, though the advice in the message is about how to call the
    // program.
    EXPECT_EQ(cli::runProgram({"list"}, io), engine::kExitFile);
    EXPECT_NE(err.str().find("tessivane: no module at /nonexistent/Tessivane.p: keep Tessivane.p beside the "
                             "program, or name it with --module PATH\n"),
              std::string::npos)
        << err.str();
}

// Walks the printed table and the module's own list side by side, so the rows have to come in the
// order of module->servers(), one line for one command.
TEST_F(ProgramTest, ListShowsEveryCommandWithClassGroupAndCondition)
{
    ASSERT_EQ(program({"list"}), engine::kExitOk) << errors;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);  // the heading
    for (const modeller::ServerInfo &server : module->servers()) {
        ASSERT_TRUE(std::getline(lines, line)) << server.name;
        // Columns are split at white space, so the check holds only while no column contains a
        // space. A condition of two words would be cut after the first and fail the comparison
        // below.
        std::istringstream words(line);
        std::string name, className, group, condition;
        words >> name >> className >> group >> condition;
        EXPECT_EQ(name, server.name);
        EXPECT_EQ(className, server.className);
        EXPECT_EQ(group, "Quorvex");
        // A command without an enable condition is shown as "always", which keeps the fourth
        // column filled; an empty column would leave nothing for the last read to take.
        EXPECT_EQ(condition, server.enableCondition.empty() ? "always" : server.enableCondition);
    }
    // After the last command the output has to be at its end: a further row, such as a command
    // listed twice, fails here.
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The expected lines are tied to the contents of the sample files, so a change to the samples has
// to be matched here.
TEST_F(ProgramTest, InfoTellsLayersTagsAndMapsOfTheSamples)
{
    struct Case {
        const char *file;
        std::vector<std::string> lines;
    };
    // The totals can be checked by hand. In rig.lwo 4 + 16 points make 20 and 3 + 12 polygons make
    // 15. In tile.lwo 4 quads with 4 corners each give the 16 polygon values of "Normals" and
    // "Edge Weight", while "Paint" has one value for each of the 9 points.
    const Case cases[] = {
        {"rig.lwo",
         {"rig.lwo: 2 layers, 20 points, 15 polygons", "  layer 1 \"Skeleton\": 4 points, 3 polygons (BONE 3)",
          "  layer 2 \"Skin\": 16 points, 12 polygons (FACE 12)",
          "  BNWT: 3 values (\"Upper\" 1, \"Fore\" 1, \"Hand\" 1)", "  COLR: 1 value (\"DkBlu\" 3)",
          "  WGHT \"Fore\": dimension 1, 8 point values, 0 polygon values"}},
        {"tile.lwo",
         {"tile.lwo: 1 layer, 9 points, 4 polygons", "  SURF: 2 values (\"Stone\" 2, \"Moss\" 2)",
          "  RGB \"Paint\": dimension 3, 9 point values, 0 polygon values",
          "  RGBA \"Glow\": dimension 4, 2 point values, 0 polygon values",
          "  NORM \"Normals\": dimension 3, 0 point values, 16 polygon values",
          "  WGHT \"Edge Weight\": dimension 1, 0 point values, 16 polygon values"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.file);
        ASSERT_EQ(program({"info", kExamples + "/" + test.file}), engine::kExitOk) << errors;
        // The newline added to the text ties the match to the end of a line, so "polygon values"
        // followed by more text would fail. The start is left open, which lets the heading match
        // whether or not a folder stands before the file name.
        for (const std::string &line : test.lines)
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << line;
    }
}

// Runs the same command twice on one copy, first without and then with -o. The first run proves
// that the report alone leaves the disk as it was, the second that the reported change really
// reaches the file.
TEST_F(ProgramTest, RunWritesTheResultOnlyWhenAskedTo)
{
    // The run works on a copy in folder, so a fault that wrote to the input would damage the copy
    // and not the sample. Its bytes are kept in before for comparing after both runs.
    std::string rig = sample("rig.lwo"), out = (folder / "rig-up.lwo").string();
    const std::string before = fileBytes(rig);

    // without -o the report tells what would change and nothing is written
    ASSERT_EQ(program({"run", rig, "--select", "pol:type=BONE", "Set_PTagBoneUp=Z"}), engine::kExitOk) << errors;
    EXPECT_NE(output.find("Set_PTagBoneUp=Z: result 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  info: \"Set +Z to BNUP.\"\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  changed tag BNUP: 3 set\n"), std::string::npos) << output;
    EXPECT_NE(output.find("nothing written (no -o given)"), std::string::npos) << output;
    EXPECT_EQ(fileBytes(rig), before);
    // The copy made by sample() is the one entry expected. A second would mean that the run
    // created an output or left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // with -o the result reads back with the tags set, and the input is as it was
    ASSERT_EQ(program({"run", rig, "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "-o", out}), engine::kExitOk)
        << errors;
    EXPECT_NE(output.find("wrote " + out + "\n"), std::string::npos) << output;
    EXPECT_EQ(fileBytes(rig), before);
    // The result is judged by reading the written file into a fresh scene, not by trusting the
    // report. A tag that was reported but not saved would show up here.
    modeller::Scene scene;
    uint32_t object = 0;
    modeller::ObjectFileError error;
    ASSERT_TRUE(modeller::readObjectFile(scene, out, object, error)) << error.message();
    // Layer 0 here is the layer shown as "layer 1" in reports: the skeleton with its 3 BONE
    // polygons. The size is asserted first, since a loop over an empty list would pass without
    // checking anything.
    const modeller::Layer &bones = scene.object(object).layers[0];
    ASSERT_EQ(bones.polygons.size(), 3u);
    for (modeller::PolygonIndex bone : bones.polygons)
        EXPECT_NE(scene.tagText(bone, lwid("BNUP")), nullptr);
}

// A file with a colour map in two VMAP chunks, each behind options of its own.
std::string optionsSplitFile()
{
    using support::lwo2bytes::Bytes;
    using support::lwo2bytes::chunk;
    // Makes one VMAP chunk of the map "Paint" for the given points: type, dimension and name, then
    // a point index and three floats for each point. The third float is the index divided by 4, so
    // point 3 gets 0.75 and no two points share a colour. Calling it twice with the same name
    // gives one map in two chunks.
    auto colours = [](std::initializer_list<uint32_t> points) {
        Bytes map = Bytes().id("RGB ").u2(3).s0("Paint");
        for (uint32_t point : points)
            map.u2(point).f4(0.5f).f4(0.25f).f4(float(point) / 4);
        return chunk("VMAP", map);
    };
    // The four corners of a unit square in the plane z = 0. The conditions give (0, 0), (1, 0),
    // (1, 1) and (0, 1) for corners 0 to 3, in order around the square, as the one polygon below
    // joins them.
    Bytes corners;
    for (int corner = 0; corner < 4; ++corner)
        corners.f4(float(corner == 1 || corner == 2)).f4(float(corner >= 2)).f4(0);
    // The order of the chunks is what the test is about: each VMPA stands directly before the VMAP
    // it belongs to. Their options differ, 0x11 and 0x22, so that chunkIds() can tell the first
    // from the second.
    const std::vector<uint8_t> file = support::lwo2bytes::form({
        chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("")),
        chunk("PNTS", corners),
        chunk("VMPA", Bytes().u4(0).u4(0x11)),
        colours({0, 1}),
        chunk("VMPA", Bytes().u4(0).u4(0x22)),
        colours({2, 3}),
        chunk("POLS", Bytes().id("FACE").u2(4).u2(0).u2(1).u2(2).u2(3)),
    });
    // Returned as a string so that it can be streamed to a file and split by chunkIds() in the
    // same form that fileBytes() gives.
    return std::string(file.begin(), file.end());
}

// The chunk ids of a file, each VMPA with the low digit of its options.
std::string chunkIds(const std::string &file)
{
    // Gives the file's layout as one line of text, such as "LAYR PNTS VMPA1 VMAP", so a test can
    // compare the whole order of chunks at once and a failure shows it readably.
    std::string ids;
    for (const support::lwo2bytes::ChunkView &chunk : support::lwo2bytes::chunks(file)) {
        ids += (ids.empty() ? "" : " ") + chunk.idText();
        // The body of a VMPA is two big-endian 4-byte numbers, so byte 7 is the lowest byte of the
        // second one. For options 0x11 the mask leaves 1, for 0x22 it leaves 2. A body shorter
        // than 8 bytes must not reach this line.
        if (chunk.idText() == "VMPA") ids += std::to_string(chunk.body[7] & 0xF);
    }
    return ids;
}

// Every VMPA of a map stays in front of a VMAP of that map, after any command, and writing our
// own output again gives the same bytes.
TEST_F(ProgramTest, OptionsOfAMapSplitInTwoStayWhereTheyStood)
{
    const fs::path input = folder / "vmpa2.lwo";
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete on disk before the first run opens it.
    std::ofstream(input, std::ios::binary) << optionsSplitFile();
    struct Case {
        std::vector<std::string> steps;
        const char *ids;
    };
    // Both expected layouts contain a BBOX that the input lacks: the writer adds it. Set_NORM sets
    // normals for polygon corners, which are stored in a VMAD after POLS, and must not disturb the
    // colour map's chunks in front.
    const Case cases[] = {
        {{}, "LAYR PNTS BBOX VMPA1 VMAP VMPA2 VMAP POLS"},
        {{"--select", "pol:all", "--answer", "Smooth", "Set_NORM"}, "LAYR PNTS BBOX VMPA1 VMAP VMPA2 VMAP POLS VMAD"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.steps.empty() ? "no command" : test.steps.back());
        // The first run turns the input into our own layout, the second rewrites that. Comparing
        // with the input itself would fail because of the added BBOX, so the byte check is between
        // the two outputs.
        const fs::path once = folder / "once.lwo", twice = folder / "twice.lwo";
        std::vector<std::string> args = {"run", input.string()};
        args.insert(args.end(), test.steps.begin(), test.steps.end());
        args.insert(args.end(), {"-o", once.string()});
        ASSERT_EQ(program(args), engine::kExitOk) << errors;
        // The bytes are compared further down inside EXPECT_TRUE, so a difference there fails
        // without printing binary data. This readable layout is therefore the first place to look
        // when the test breaks.
        EXPECT_EQ(chunkIds(fileBytes(once)), test.ids);
        ASSERT_EQ(program({"run", once.string(), "-o", twice.string()}), engine::kExitOk) << errors;
        EXPECT_TRUE(fileBytes(once) == fileBytes(twice));
    }
}

// The harshest setting for a failing run: the input path is also given to -o, so anything written
// too early would destroy the user's only copy.
TEST_F(ProgramTest, FailingStepLeavesTheInputIntactEvenWhenItIsTheOutput)
{
    struct Case {
        std::vector<std::string> steps;
        int status;
    };
    // The rows fail at different points: a panel without an answer, an answer past the panel's
    // entries, a layer that tile.lwo lacks, and a selection that matches nothing. In the first and
    // third a Clear_NORM with a valid answer stands before the failing step, so the scene in
    // memory is already changed when the run stops.
    const Case cases[] = {
        // the first Clear_NORM changes the mesh, the second has no answer
        {{"--select", "pol:all", "--answer", "Normals", "Clear_NORM", "Clear_NORM"}, engine::kExitNoAnswer},
        {{"--select", "pol:all", "Clear_SketchCol", "--answer", "#7", "Clear_NORM"}, engine::kExitFileLacks},
        {{"--select", "pol:all", "--answer", "Normals", "Clear_NORM", "--layer", "2"}, engine::kExitFileLacks},
        {{"--select", "pol:surf=Nope", "Clear_SketchCol"}, engine::kExitNothingSelected},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.steps));
        // Starts each row from an empty folder and a new copy, so a row cannot inherit a damaged
        // file or a leftover from the one before, and the entry count at the end stays meaningful.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string tile = sample("tile.lwo");
        const std::string before = fileBytes(tile);
        std::vector<std::string> args = {"run", tile};
        args.insert(args.end(), test.steps.begin(), test.steps.end());
        // Added after the steps of the row, and it names the same path as the input.
        args.insert(args.end(), {"-o", tile});
        EXPECT_EQ(program(args), test.status);
        // 11 is the length of "tessivane: ", the prefix of the program's own messages. The wording
        // after it is left to other tests.
        EXPECT_EQ(errors.substr(0, 11), "tessivane: ") << errors;
        EXPECT_NE(output.find("nothing written to " + tile), std::string::npos) << output;
        EXPECT_EQ(fileBytes(tile), before);
        // One entry, the input itself, may remain: a temporary file that was not removed after the
        // failure would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// For each kind of failure the message has to be in the error stream and absent from the report,
// and the report still has to say what became of the output.
TEST_F(ProgramTest, RunTimeErrorsGoToStandardErrorAndTheReportToStandardOutput)
{
    // The file has a default, so rows leave it out unless they need another sample. It has to stay
    // the last member, because the rows fill the members in order.
    struct Case {
        std::vector<std::string> steps;
        int status;
        std::string error;
        const char *file = "tile.lwo";
    };
    const Case cases[] = {
        {{"--select", "pol:0-99", "Clear_SketchCol"},
         engine::kExitFileLacks,
         "--select pol:0-99: polygon index 99 is past the last one: the foreground layers hold 4 polygons"},
        {{"--layer", "7", "Clear_SketchCol"},
         engine::kExitFileLacks,
         "--layer 7: the object has no layer 7 (its layers: 1)"},
        {{"--select", "pol:all", "--answer", "#3", "Clear_NORM"},
         engine::kExitFileLacks,
         "answer entry #3 is past the 1 entry of panel \"Erase NORM\""},
        {{"--select", "pol:all", "Set_NORM"}, engine::kExitNoAnswer, "panel \"Set NORM\" of Set_NORM needs an answer"},
        {{"--select", "pol:all", "--answer", "vert_normal", "Clear_NORM"},
         engine::kExitCommandWarned,
         "Clear_NORM warned \"Not found\" / \"vert_normal\""},
        // rig.lwo has no colour maps: the picker shows no panel, and its answer is not the next command's
        {{"--answer", "MyColours", "CpyVC_RGBMap", "--select", "pol:all", "--answer", "#1", "Sel_BoneWGHT"},
         engine::kExitUsage,
         "--answer MyColours given for CpyVC_RGBMap went unused: it showed no panel",
         "rig.lwo"},
    };
    // One path serves all rows without cleaning up between them, since each row demands that the
    // file does not exist after its run.
    const std::string out = (folder / "out.lwo").string();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.error);
        std::vector<std::string> args = {"run", kExamples + "/" + test.file};
        args.insert(args.end(), test.steps.begin(), test.steps.end());
        args.insert(args.end(), {"-o", out});
        EXPECT_EQ(program(args), test.status);
        // The message has to open the error stream: 11 characters of prefix and then the expected
        // text. What follows is not compared, so a hint may be added behind it.
        EXPECT_EQ(errors.substr(0, 11 + test.error.size()), "tessivane: " + test.error) << errors;
        EXPECT_EQ(output.find(test.error), std::string::npos) << output;
        EXPECT_NE(output.find("nothing written to " + out + "\n"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Guards a promise to scripts and readers: the fate of the output is told in the last line,
// whichever way the run ends.
TEST_F(ProgramTest, LastLineSaysWhatBecameOfTheOutput)
{
    const std::string tile = kExamples + "/tile.lwo";
    // The bare "nothing written" also begins the longer message of the first row. The check for a
    // whole line below keeps the two apart.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--select", "pol:all", "FixMirrorEdgeWgt"}, "nothing written (no -o given): the changes above would be kept"},
        {{"--select", "pol:all", "Clear_SketchCol"}, "nothing written"},  // nothing changed
        {{"--select", "pol:0", "Copy_PTag=7"}, "nothing written"},        // a failed step
        {{"--select", "pol:all", "Clear_SketchCol", "-o", (folder / "out.lwo").string()},
         "wrote " + (folder / "out.lwo").string()},
    };
    for (const auto &[steps, last] : cases) {
        SCOPED_TRACE(last);
        std::vector<std::string> args = {"run", tile};
        args.insert(args.end(), steps.begin(), steps.end());
        // The status is ignored on purpose of the table: it mixes runs that succeed with one that
        // fails, and their last line is the only point compared.
        program(args);
        // Has to be an ASSERT. With a shorter output the unsigned subtraction in the next line
        // would wrap round, and substr would throw.
        ASSERT_GE(output.size(), last.size() + 1) << output;
        EXPECT_EQ(output.substr(output.size() - last.size() - 1), last + "\n") << output;
        // The line must begin after a newline and its first occurrence must be the final one. For
        // "nothing written", 15 characters long, the newline before it is at position p and the
        // output has to end at p + 17.
        EXPECT_EQ(output.find("\n" + last + "\n") + last.size() + 2, output.size()) << output;
    }
}

// The first step fails because Copy_PTag needs two polygons and one is selected. The later steps
// still run and their result is saved, yet the exit status stays that of the failed step, so a
// calling script can notice it.
TEST_F(ProgramTest, KeepGoingWritesDespiteFailedStepsAndTheStatusStillTells)
{
    std::string tile = sample("tile.lwo"), out = (folder / "kept.lwo").string();
    EXPECT_EQ(program({"run", tile, "--select", "pol:0", "Copy_PTag=7", "--select", "pol:all", "Clear_SketchCol",
                       "FixMirrorEdgeWgt", "--keep-going", "-o", out}),
              engine::kExitCommandWarned);
    EXPECT_NE(output.find("Copy_PTag=7: failed, warned \"need 2 or more\" (result 0)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  changed map WGHT \"Edge Weight\": 16 set\n"), std::string::npos) << output;
    EXPECT_NE(output.find("wrote " + out + "\n"), std::string::npos) << output;
    // Compared as a whole, so the warning has to be the single line in the error stream. The
    // failure of the step itself is told in the report.
    EXPECT_EQ(errors, "tessivane: warning: 1 step failed; " + out + " was written all the same (--keep-going)\n");
    modeller::Scene scene;
    uint32_t object = 0;
    modeller::ObjectFileError error;
    ASSERT_TRUE(modeller::readObjectFile(scene, out, object, error)) << error.message();
    // 4 quads with 4 corners each make 16 values, the same number as in the report above, now
    // counted in the file that was read back.
    EXPECT_EQ(scene.findVMap(object, lwid("WGHT"), "Edge Weight")->cornerValueCount(), 16u);
}

// The output is opened before the object is read: a run that could not write it does no work.
TEST_F(ProgramTest, OutputIsCheckedBeforeAnyWork)
{
    const std::string tile = kExamples + "/tile.lwo";
    // Sets up the obstacles: "plain" is a file, so it cannot serve as a folder, and "sub" is a
    // folder, so it cannot be opened as a file. They are the two entries that the last line of the
    // test counts.
    std::ofstream(folder / "plain").put('x');
    fs::create_directories(folder / "sub");
    struct Case {
        fs::path output;
        std::string reason;
    };
    // Three ways in which an output cannot be written: its folder is missing, a part of its path
    // is a plain file, or the path itself is a folder.
    const Case cases[] = {
        {folder / "no-such-folder" / "tile.lwo", "cannot create a file in its folder: No such file or directory"},
        {folder / "plain" / "tile.lwo", "cannot write to it: Not a directory"},
        {folder / "sub", "cannot open it for writing: Is a directory"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.output.string());
        // the input does not exist: had it been read first, that would have been the error
        EXPECT_EQ(
            program({"run", tile + ".missing", "--select", "pol:all", "FixMirrorEdgeWgt", "-o", test.output.string()}),
            engine::kExitFile);
        // An empty report shows that the run stopped before any step had something to tell.
        EXPECT_EQ(output, "");
        // 13 is the 11 characters of "tessivane: " plus the 2 of ": " after the path. This shorter
        // check runs on every system, while the full text with the system's reason is compared
        // outside Windows.
        EXPECT_EQ(errors.substr(0, 13 + test.output.string().size()), "tessivane: " + test.output.string() + ": ")
            << errors;
#ifndef _WIN32
        // the system's reason, in its own words
        EXPECT_EQ(errors, "tessivane: " + test.output.string() + ": " + test.reason + "\n");
#endif
    }
    // Testing whether an output can be written must leave no trace: no trial file inside "sub",
    // and in folder nothing beyond the two entries made above.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "sub"), fs::directory_iterator()), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A stream whose every write fails, as standard output on a full disk does.
class FullDisk : public std::streambuf {
protected:
    // The class sets up no buffer, so a single character put into the stream ends up here.
    // Returning eof makes the ostream set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Longer texts arrive here. Reporting 0 characters written, fewer than were asked for, makes
    // the ostream fail in the same way.
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

// Covers the commands that print a report, as text and as JSON. A report that got lost changes the
// status of a run that otherwise succeeded, so a full disk is not mistaken for success.
TEST_F(ProgramTest, ReportThatCannotBeWrittenIsAnErrorOfItsOwn)
{
    const std::string tile = kExamples + "/tile.lwo", out = (folder / "out.lwo").string();
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"info", tile}, engine::kExitReportUnwritten},
        {{"list"}, engine::kExitReportUnwritten},
        {{"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", out}, engine::kExitReportUnwritten},
        {{"run", tile, "--select", "pol:all", "--json", "FixMirrorEdgeWgt"}, engine::kExitReportUnwritten},
        // a run that failed keeps its own status
        {{"run", tile, "--select", "pol:0", "Copy_PTag=7"}, engine::kExitCommandWarned},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        // Stream and buffer are made anew for each row, because a stream that has failed stays
        // failed. The buffer is declared before the stream that points to it and so outlives it.
        FullDisk full;
        std::ostream report(&full);
        std::ostringstream err;
        std::istringstream in;
        cli::ProgramIo io{report, err, in, false, support::modulePath()};
        // The last row returns the status of its failed step instead, but the message about the
        // report is expected in that case too, as the next check applies to all rows.
        EXPECT_EQ(cli::runProgram(test.args, io), test.status);
        EXPECT_NE(err.str().find("tessivane: cannot write the report to standard output"), std::string::npos)
            << err.str();
    }
}

// Tries the reader and writer on objects that this project did not produce. Exact contents are not
// known here, so the checks are general: info succeeds, a chain of commands gets through, and the
// result can be read back.
TEST_F(ProgramTest, InfoAndRunOnTheFilesOfOtherWriters)
{
    const fs::path samples = "/usr/share/assimp/models/LWO/LWO2";
    // The samples come from a system package, so a machine without it skips the test instead of
    // failing it.
    if (!fs::is_directory(samples)) GTEST_SKIP() << samples << " is absent (package assimp-testmodels)";
    std::string out = (folder / "out.lwo").string();
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(samples)) {
        if (entry.path().extension() != ".lwo") continue;
        SCOPED_TRACE(entry.path().string());
        std::string path = entry.path().string();
        EXPECT_EQ(program({"info", path}), engine::kExitOk) << errors;
        EXPECT_NE(output.find(" layer"), std::string::npos) << output;
        // without an edge weight map or a colour map chosen some commands warn, and the run goes on
        int status = program({"run", path, "--select", "pol:all", "--select", "pnt:all", "Clear_SketchCol",
                              "Copy_PTag=7", "--answer", "cancel", "Clear_NORM", "FixMirrorEdgeWgt", "--mode", "points",
                              "Copy_VertCol", "-o", out, "--keep-going"});
        // An ASSERT, because after any other status the file in out could be the one written for
        // the previous sample, and reading it back would prove nothing.
        ASSERT_TRUE(status == engine::kExitOk || status == engine::kExitCommandWarned) << output << errors;
        EXPECT_NE(output.find("wrote " + out), std::string::npos) << output;
        modeller::Scene scene;
        uint32_t object = 0;
        modeller::ObjectFileError error;
        EXPECT_TRUE(modeller::readObjectFile(scene, out, object, error)) << error.message();
    }
}

}  // namespace

namespace {

// A copy of tile.lwo in which the NORM map and a SURF value are named in code page 932 and the
// colour map's name holds a control sequence; each name as long as the one it replaces, so that
// no chunk changes its size.
std::string renamedTile(const fs::path &folder)
{
    // The names are patched straight into the file's bytes, without the writer, so the test does
    // not depend on the program being able to produce such names itself.
    std::string bytes = fileBytes(kExamples + "/tile.lwo");
    // The searched names include their closing zero byte, so the length is given explicitly; a
    // plain literal would end before it. "Normals" and its zero take 8 bytes, as do the 4 bytes of
    // the two kanji, "abc" and a zero. The literal is split before "abc" because these letters are
    // hexadecimal digits and would be read as part of the escape \xFC.
    const std::pair<std::string, std::string> names[] = {{std::string("Normals\0", 8), "\x96\x40\x90\xFC"
                                                                                       "abc"},
                                                         {std::string("Stone\0", 6), "\x90\xCE"
                                                                                     "xyz"},
                                                         {std::string("Paint\0", 6), "\x1B[2Jx"}};
    for (const auto &[old, renamed] : names) {
        std::string replacement = renamed + std::string(1, '\0');
        // Replaces every occurrence, since a map's name stands in each of its chunks. Chunk sizes
        // and the padding to even lengths stay valid because old and new text have the same
        // length.
        for (size_t at = bytes.find(old); at != std::string::npos; at = bytes.find(old, at + 1))
            bytes.replace(at, old.size(), replacement);
    }
    fs::path path = folder / "renamed.lwo";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Follows names through the whole program: decoded for display, matched when typed in UTF-8, and
// written back in the encoding that the file uses.
TEST_F(ProgramTest, NamesInCodePage932AreShownDecodedAndTypedInEitherEncoding)
{
    std::string tile = renamedTile(folder), out = (folder / "out.lwo").string();
    ASSERT_EQ(program({"info", tile}), engine::kExitOk) << errors;
    for (const char *line : {"  SURF: 2 values (\"石xyz\" (code page 932) 2, \"Moss\" 2)\n",
                             "  NORM \"法線abc\" (code page 932): dimension 3, 0 point values, 16 polygon values\n",
                             "  RGB \"\\e[2Jx\": dimension 3, 9 point values, 0 polygon values\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    // The colour map's name contains a real escape byte. It may be shown as \e, but the raw byte
    // must not reach the output, where a terminal would obey it.
    EXPECT_EQ(output.find('\x1B'), std::string::npos);

    // a selector and an answer typed in UTF-8 name the texts; the file keeps their bytes
    ASSERT_EQ(program({"run", tile, "--select", "pol:surf=石xyz", "--answer", "法線abc", "Clear_NORM", "-o", out}),
              engine::kExitOk)
        << errors;
    EXPECT_NE(output.find("  info: \"Eliminated\" / \"法線abc\"\n"), std::string::npos) << output;
    // The selection holds the 2 quads with the renamed surface, so 2 x 4 = 8 corner normals are
    // removed and the other 8 keep the map in the file. That is what lets the next check look for
    // its name there.
    EXPECT_NE(output.find("  changed map NORM \"法線abc\" (code page 932): 8 removed\n"), std::string::npos) << output;
    std::string written = fileBytes(out);
    EXPECT_NE(written.find("\x96\x40\x90\xFC"
                           "abc"),
              std::string::npos);
    // The name typed in UTF-8 served for finding the map and must not replace the bytes of the
    // name in the file.
    EXPECT_EQ(written.find("法線"), std::string::npos);

    // a new name is written in the code page of the names beside it
    ASSERT_EQ(program({"run", tile, "--select", "pol:all", "--answer", "新法線", "Set_NORM", "-o", out}), engine::kExitOk)
        << errors;
    EXPECT_NE(output.find("  changed map NORM \"新法線\" (code page 932): created, 16 set\n"), std::string::npos)
        << output;
    // Three kanji of 2 bytes each and the closing zero make the 7 bytes. The length is given
    // explicitly so that the zero is part of the search.
    EXPECT_NE(fileBytes(out).find(std::string("\x90\x56\x96\x40\x90\xFC\0", 7)), std::string::npos);

    // and typed in code page 932 beside names in UTF-8, it is written in UTF-8
    ASSERT_EQ(program({"run", sample("tile.lwo"), "--select", "pol:all", "--answer", "\x90\x56\x96\x40\x90\xFC",
                       "Set_NORM", "-o", out}),
              engine::kExitOk)
        << errors;
    EXPECT_NE(output.find("  changed map NORM \"新法線\": created, 16 set\n"), std::string::npos) << output;
    // The reverse direction: the bytes typed were code page 932, but the names in tile.lwo are
    // UTF-8, and the new name follows the file and not the keyboard.
    EXPECT_NE(fileBytes(out).find("新法線"), std::string::npos);
}

// A NORM map added to a file without one, so that no entry of its panel shows an encoding: the
// name follows the file's other names (a weight map and a part of the rig renamed 上腕x in code
// page 932, as long as "Upper"), or --name-encoding.
TEST_F(ProgramTest, ANewMapIsNamedInTheEncodingOfTheFilesNames)
{
    std::string bytes = fileBytes(kExamples + "/rig.lwo");
    // Both texts are 6 bytes long with their closing zero: five letters on one side, two
    // characters of 2 bytes and an "x" on the other. The chunk sizes in the file therefore stay
    // right.
    const std::string upper("Upper\0", 6), renamed("\x8F\xE3\x98\x72x\0", 6);
    for (size_t at = bytes.find(upper); at != std::string::npos; at = bytes.find(upper, at + 1))
        bytes.replace(at, upper.size(), renamed);
    const std::string rig932 = (folder / "rig932.lwo").string(), rig = sample("rig.lwo");
    std::ofstream(rig932, std::ios::binary) << bytes;
    const std::string out = (folder / "out.lwo").string();
    struct Case {
        std::string file;
        std::vector<std::string> encoding;
        bool codePage;  // the new name is in code page 932
    };
    // The first and third rows leave the choice to the names in the file, the second and fourth
    // override it in either direction. So the option wins over what the file suggests.
    const Case cases[] = {
        {rig932, {}, true},
        {rig932, {"--name-encoding", "utf-8"}, false},
        {rig, {}, false},
        {rig, {"--name-encoding", "cp932"}, true},
    };
    for (const Case &c : cases) {
        // Layer 2 of the rig has 12 quads, and 12 x 4 corners give the 48 values expected in the
        // report.
        std::vector<std::string> args = {"run",      c.file,      "--layer", "2", "--select", "pol:all",
                                         "--answer", "法線マップ", "Set_NORM", "-o", out};
        args.insert(args.end(), c.encoding.begin(), c.encoding.end());
        ASSERT_EQ(program(args), engine::kExitOk) << errors;
        const std::string mark = c.codePage ? " (code page 932)" : "";
        EXPECT_NE(output.find("  changed map NORM \"法線マップ\"" + mark + ": created, 48 set\n"), std::string::npos)
            << output;
        // The same five characters in both encodings: 2 bytes each in code page 932, 3 bytes each
        // in UTF-8.
        const std::string name = c.codePage ? "\x96\x40\x90\xFC\x83\x7D\x83\x62\x83\x76" : "法線マップ";
        EXPECT_NE(fileBytes(out).find(name + std::string(1, '\0')), std::string::npos) << c.file;
        // Reads the written file back: info has to recognise the encoding from the bytes alone, as
        // the option given to the earlier run is not repeated.
        ASSERT_EQ(program({"info", out}), engine::kExitOk) << errors;
        EXPECT_NE(output.find("  NORM \"法線マップ\"" + mark + ": dimension 3"), std::string::npos) << output;
        ASSERT_EQ(program({"info", out, "--json"}), engine::kExitOk) << errors;
        // Compares two truth values, so the check works both ways: the raw bytes and their
        // encoding have to appear in the JSON for a name in code page 932 and must be missing for
        // one in UTF-8. The 20 hexadecimal digits are the 10 bytes of the name.
        EXPECT_EQ(output.find("\"nameBytes\":\"964090fc837d83628376\",\"nameEncoding\":\"cp932\"") !=
                      std::string::npos,
                  c.codePage)
            << output;
    }
}

TEST_F(ProgramTest, PanelsAtTheTerminalShowNamesEscapedAndTakeThemInUtf8)
{
    std::string tile = renamedTile(folder);
    // One line for each panel, in the order of the commands: "1" picks the first entry for
    // CpyVC_RGBMap, and the name answers the panel of Clear_NORM.
    std::istringstream typed("1\n法線abc\n");
    std::ostringstream out, err;
    // The flag before the module path is true here, unlike in the tests without a terminal: panels
    // without an --answer are then asked about and read their replies from typed.
    cli::ProgramIo io{out, err, typed, true, support::modulePath()};
    io.programPath = TESSIVANE_PROGRAM;
    ASSERT_EQ(cli::runProgram({"run", tile, "CpyVC_RGBMap", "--select", "pol:all", "Clear_NORM"}, io), engine::kExitOk)
        << err.str();
    // Panels are shown on the error stream, so the report on standard output stays free of
    // prompts. The entry is the colour map whose name holds the escape byte, shown here as \e.
    EXPECT_NE(err.str().find("    1  \\e[2Jx"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("  field \"vmap\": \"法線abc\""), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find('\x1B'), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("  info: \"Eliminated\" / \"法線abc\"\n"), std::string::npos) << out.str();
}

// Checks the listing and then uses an index taken from it, so that what info prints and what
// --select accepts cannot drift apart.
TEST_F(ProgramTest, InfoListsPolygonsAndPointsToSelect)
{
    ASSERT_EQ(program({"info", kExamples + "/rig.lwo", "--polygons", "--points"}), engine::kExitOk) << errors;
    // Indices start again at 0 in each layer: the 16 points of layer 2 run from pnt:0 to pnt:15,
    // though the file holds 20 in total.
    for (const char *line :
         {"polygons:\n", "  layer 1 pol:2 BONE, 2 corners (pnt:2 3), BNWT \"Hand\", PART \"Hand\", SURF \"Bone\"\n",
          "  layer 2 pol:0 FACE, 4 corners (pnt:0 1 5 4), PART \"Upper\", SURF \"Skin\", COLR \"DkBlu\"\n",
          "  layer 2 pol:11 FACE, 4 corners (pnt:11 8 12 15), PART \"Hand\", SURF \"Skin\"\n", "points:\n",
          "  layer 1 pnt:3 (0, 3, 0)\n", "  layer 2 pnt:15 (-0.5, 3, 0.5)\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    // the index shown is the one pol:N takes with that layer in the foreground
    ASSERT_EQ(program({"run", kExamples + "/rig.lwo", "--layer", "2", "--select", "pol:0,4", "Clear_SketchCol"}),
              engine::kExitOk);
    // Polygons 0 and 4 lose their colour tag. The rig has 3 polygons with COLR, so a selection
    // that took in more than the two would report a different number.
    EXPECT_NE(output.find("changed tag COLR: 2 removed"), std::string::npos) << output;
}

// Uses "-" for both input and output. The object then occupies standard output, and the report has
// to move to the error stream or it would be mixed into the file's bytes.
TEST_F(ProgramTest, StandardInputAndOutputStandForFiles)
{
    std::istringstream typed;
    std::ostringstream out, err;
    cli::ProgramIo io{out, err, typed, true, support::modulePath()};
    io.programPath = TESSIVANE_PROGRAM;
#ifdef _WIN32
    // Windows needs O_BINARY: in text mode it would change line endings and stop at a Ctrl-Z byte,
    // either of which corrupts a binary object.
    io.inFile = ::open((kExamples + "/tile.lwo").c_str(), O_RDONLY | O_BINARY);
#else
    // The object is read from this file descriptor and not from the stream typed, which is empty
    // here. The test opened it and closes it at the end.
    io.inFile = ::open((kExamples + "/tile.lwo").c_str(), O_RDONLY);
#endif
    ASSERT_GE(io.inFile, 0);
    ASSERT_EQ(cli::runProgram({"run", "-", "--select", "pol:all", "FixMirrorEdgeWgt", "-o", "-"}, io), engine::kExitOk)
        << err.str();
    // the object goes to standard output, the report to standard error
    EXPECT_NE(err.str().find("FixMirrorEdgeWgt: result 0"), std::string::npos) << err.str();
    modeller::Scene scene;
    uint32_t read = 0;
    modeller::ObjectFileError error;
    // Kept in a variable because out.str() returns a new string with each call. The pointer and
    // the length passed on below have to come from one string that is still alive.
    std::string bytes = out.str();
    ASSERT_TRUE(
        modeller::readObject(scene, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()}, "-", read, error))
        << error.message();
    EXPECT_EQ(scene.object(read).layers.front().polygons.size(), 4u);
    ::close(io.inFile);
}

// File names and other arguments in the program's own messages are shown escaped as names from
// files are: they cannot drive the terminal or reorder its line.
TEST_F(ProgramTest, ArgumentsInMessagesAreShownEscaped)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown;  // in the output or the errors
    };
    // The paths end in "/" so that rows can append a file name directly. Their expected texts
    // contain the same folder, which shows that ordinary characters pass through unchanged.
    const std::string tile = sample("tile.lwo"), at = folder.string() + "/";
    const std::string rlo = "\xE2\x80\xAE";  // U+202E, the right-to-left override
    // The bad characters appear in turn in inputs, options, commands and outputs, and in messages
    // of success as well as of failure, since each is put together at a different point of a run.
    const Case cases[] = {
        {{"run", at + "nothere\x1B[2J.lwo"}, engine::kExitFile, at + "nothere\\e[2J.lwo: cannot open the file"},
        {{"info", at + "nothere" + rlo + "gnp.lwo"}, engine::kExitFile, at + "nothere\\u{202E}gnp.lwo: cannot open"},
        {{"view", at + "nothere\x1B.lwo", "-o", at + "page.html"}, engine::kExitFile, "nothere\\e.lwo"},
        {{"run", tile, "--sel\x1B[2J"}, engine::kExitUsage, "unknown option --sel\\e[2J"},
        {{"run", tile, "Clear_\x07"}, engine::kExitUsage, "no command Clear_\\x07"},
        {{"run", tile, "FixMirrorEdgeWgt", "-o", at + "no\x1B/x.lwo"}, engine::kExitFile, "no\\e/x.lwo"},
#ifndef _WIN32  // names of files written: Windows holds no control characters in them
        {{"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", at + "out\x1B.lwo"},
         engine::kExitOk,
         "wrote " + at + "out\\e.lwo\n"},
        {{"run", tile, at + "b" + rlo + ".lwo", "--select", "pol:all", "FixMirrorEdgeWgt"},
         engine::kExitFile,
         "== " + at + "b\\u{202E}.lwo\n"},
        {{"run", tile, "--select", "pol:0", "Copy_PTag=7", "--keep-going", "-o", at + "kept" + rlo + ".lwo"},
         engine::kExitCommandWarned,
         at + "kept\\u{202E}.lwo was written all the same"},
#endif
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        EXPECT_EQ(program(test.args), test.status) << errors;
        const std::string all = output + errors;
        EXPECT_NE(all.find(test.shown), std::string::npos) << all;
        // Finding the escaped form is not enough, because the raw one could still occur elsewhere
        // in the same run. So both streams are searched for the raw characters too.
        EXPECT_EQ(all.find('\x1B'), std::string::npos) << all;
        EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
        EXPECT_EQ(all.find(rlo), std::string::npos) << all;
    }
}

// After "--" every argument is a file, however much it looks like an option or a command.
TEST_F(ProgramTest, DoubleDashMakesEveryLaterArgumentAFile)
{
    sample("tile.lwo");
    // A file whose name is also a valid option. Without "--" the program would take it for
    // --select and miss its value.
    fs::copy_file(kExamples + "/tile.lwo", folder / "--select");
    const fs::path before = fs::current_path();
    // The name has to be given bare to look like an option; with a folder in front it would start
    // with the path. Hence the change of the working directory, which belongs to the whole process
    // and is set back at the end.
    fs::current_path(folder);
    EXPECT_EQ(program({"info", "--", "--select"}), engine::kExitOk) << errors;
    // Found at position 0: the report opens with the file's name, so the argument was taken as the
    // object to describe.
    EXPECT_EQ(output.find("--select: 1 layer"), 0u) << output;
    EXPECT_EQ(program({"run", "tile.lwo", "--select", "pol:all", "FixMirrorEdgeWgt", "--", "--select"}), engine::kExitOk)
        << errors;
    // With two inputs each gets a heading. Searching for the change from the second heading on
    // makes sure that it belongs to the file after "--" and not to tile.lwo.
    size_t second = output.find("== --select");
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_NE(output.find("changed map WGHT \"Edge Weight\": 16 set", second), std::string::npos) << output;
    EXPECT_EQ(program({"view", "-o", "page.html", "--", "--select"}), engine::kExitOk) << errors;
    EXPECT_TRUE(fs::exists(folder / "page.html"));
    fs::current_path(before);
}

// Many files in child processes of the built program: in the order given, one file's failure
// harming no other, the worst status, and no module state shared between files.
TEST_F(ProgramTest, ManyFilesRunEachInItsOwnProcess)
{
    std::string tile = sample("tile.lwo"), rig = sample("rig.lwo"), broken = (folder / "broken.lwo").string();
    // Begins like an object file but holds no valid chunk structure, so it is refused on reading.
    // It is placed between two good files to show that the one after it is still handled.
    std::ofstream(broken) << "FORM but not an object";
    fs::create_directories(folder / "out");
    std::string out = (folder / "out").string();
    // One job and three jobs have to give the same results: running in parallel may change the
    // time taken but not the order of the report.
    for (const char *jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // Clears what the round before wrote; otherwise its tile.lwo would satisfy the check for
        // existence in the second round.
        fs::remove_all(folder / "out");
        fs::create_directories(folder / "out");
        EXPECT_EQ(
            program({"run", tile, broken, rig, "--answer", "Paint", "CpyVC_RGBMap", "--mode", "points", "--select",
                     "pnt:all", "Copy_VertCol", "--out-dir", out, "--base", folder.string(), "-j", jobs}),
            engine::kExitFile);
        // The headings divide the report into one section for each file, and the positions are
        // used below to look into a single section.
        size_t first = output.find("== " + tile), second = output.find("== " + broken),
               third = output.find("== " + rig);
        // The order is asserted before the sections are cut out, as the length second - first is
        // unsigned and would wrap if the headings were swapped.
        ASSERT_LT(first, second) << output;
        ASSERT_LT(second, third) << output;
        // the colour map tile.lwo chose is not there for rig.lwo
        EXPECT_NE(output.substr(first, second - first).find("info: \"Paint\""), std::string::npos) << output;
        // The rig has no colour map, so "Paint" in its section could only come from the choice
        // made for tile.lwo in another run.
        EXPECT_EQ(output.substr(third).find("\"Paint\""), std::string::npos) << output;
        EXPECT_EQ(errors.find("tessivane: " + broken + ": "), 0u) << errors;  // each file's errors under its name
        EXPECT_TRUE(fs::exists(folder / "out" / "tile.lwo"));
        // The failed file leaves no output, while the results of its neighbours are kept.
        EXPECT_FALSE(fs::exists(folder / "out" / "broken.lwo"));
    }

    // info of many files, in order
    ASSERT_EQ(program({"info", tile, rig}), engine::kExitOk) << errors;
    EXPECT_LT(output.find(tile + ": 1 layer"), output.find(rig + ": 2 layers")) << output;

    // what would write files over each other, or read one standard input twice, is refused
    const std::vector<std::string> refused[] = {{"run", tile, tile, "--out-dir", out},
                                                {"run", tile, "-", "--out-dir", out},
                                                {"info", tile, "-"},
                                                {"run", tile, rig, "--view", (folder / "page.html").string()}};
    // The files named here can be read on their own, so the refusal comes from the combination of
    // arguments and counts as a usage error.
    for (const std::vector<std::string> &args : refused) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(program(args), engine::kExitUsage);
    }
}

// Two inputs whose paths differ only in case would be one file where the file system ignores case:
// refused on every system before anything is written.
TEST_F(ProgramTest, OutputsThatDifferOnlyInCaseAreRefusedBeforeAnyIsWritten)
{
    fs::create_directories(folder / "A");
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "out");
    // where the file system ignores case, the two are one file named twice
    fs::copy_file(kExamples + "/rig.lwo", folder / "A" / "Rig.lwo");
    // Where case is ignored, this target is the file copied a moment ago, and without
    // overwrite_existing the copy would throw.
    fs::copy_file(kExamples + "/rig.lwo", folder / "a" / "rig.lwo", fs::copy_options::overwrite_existing);
    std::string out = (folder / "out").string();
    // With --base each output keeps its path below that folder: A/Rig.lwo goes to out/A/Rig.lwo
    // and a/rig.lwo to out/a/rig.lwo. The two clash only when case is ignored, in the folder as
    // well as in the file name.
    EXPECT_EQ(program({"run", (folder / "A" / "Rig.lwo").string(), (folder / "a" / "rig.lwo").string(), "--select",
                       "pol:all", "Clear_SketchCol", "--out-dir", out, "--base", folder.string()}),
              engine::kExitUsage);
    EXPECT_NE(errors.find("two inputs would both be written to " + (folder / "out" / "A" / "Rig.lwo").string() + " and " +
                          (folder / "out" / "a" / "rig.lwo").string()),
              std::string::npos)
        << errors;
    // Empty also means that the first of the two was not written before the clash was noticed.
    EXPECT_TRUE(fs::is_empty(folder / "out"));
}

}  // namespace
