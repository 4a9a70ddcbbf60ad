// What the program tells a user on Windows when a command line goes wrong: a quoted folder whose
// closing quote the command line kept, the module missing from beside the program, and a help
// that speaks of Windows' own paths.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "cli/child_process.h"
#include "engine/exit_status.h"
#include "modeller/files/file_system.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using modeller::utf8Text;

class WindowsMessagesTest : public support::ProgramRunTest {
protected:
    WindowsMessagesTest() : ProgramRunTest("windows-messages") {}
};

// cmd hands "出力 9\" over as 出力 9": the message names the trap and both ways out of it.
TEST_F(WindowsMessagesTest, APathEndingInAQuoteNamesTheQuotingTrap)
{
    const std::string rig = sample("rig.lwo");
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"run", rig, "--select", "pol:all", "Clear_SketchCol", "--out-dir", "出力 9\""},
          std::vector<std::string>{"info", "表 フォルダ\""}}) {
        ASSERT_EQ(program(args), engine::kExitUsage) << args.back();
        const std::string path = args.back().substr(0, args.back().size() - 1);
        EXPECT_NE(errors.find("tessivane: " + path +
                              "\" ends in a quote, which no Windows path holds: a quoted path that ends in a "
                              "backslash (\"" +
                              path + "\\\") keeps its closing quote; leave the last backslash off (\"" + path +
                              "\") or double it (\"" + path + "\\\\\")\n"),
                  std::string::npos)
            << errors;
    }
    // an answer and a selector name texts, which may end in a quote
    EXPECT_EQ(program({"run", rig, "--layer", "2", "--select", "pol:all", "--answer", "名前\"", "Set_NORM"}),
              engine::kExitOk)
        << errors;
    EXPECT_EQ(program({"run", rig, "--select", "pol:part=名前\"", "Clear_SketchCol"}), engine::kExitNothingSelected)
        << errors;
}

// The program without the module beside it says where it looked and how to point at one.
TEST_F(WindowsMessagesTest, AMissingModuleNamesWhereItWasLookedForAndHowToGiveIt)
{
    fs::path install = folder / L"\u30c6\u30c3\u30b7 \u30f4\u30a7\u30a4\u30f3";  // テッシ ヴェイン
    fs::create_directories(install);
    fs::copy_file(TESSIVANE_PROGRAM, install / "tessivane.exe");
    const std::string lookedFor = utf8Text((install / "Tessivane.p").wstring());
    cli::ChildProcess child(utf8Text((install / "tessivane.exe").wstring()), {"list"}, {});
    cli::ChildOutput result = child.wait();
    EXPECT_EQ(result.status, engine::kExitFile);
    EXPECT_EQ(result.err, "tessivane: no module at " + lookedFor +
                              ": keep Tessivane.p beside the program, or name it with --module PATH\n");
}

TEST_F(WindowsMessagesTest, HelpSpeaksOfWindowsPathsAndCommands)
{
    for (const char *asked : {"--help", "/?", "-?"}) {
        ASSERT_EQ(program({asked}), engine::kExitOk) << asked;
        EXPECT_NE(output.find("Tessivane.p beside\n                        tessivane.exe, or "
                              "..\\lib\\tessivane\\Tessivane.p)"),
                  std::string::npos)
            << output;
        for (const char *unix : {"../lib", "| head"})
            EXPECT_EQ(output.find(unix), std::string::npos) << unix;
    }
}

}  // namespace
