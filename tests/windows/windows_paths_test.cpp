// Paths that Windows takes for one folder however they are spelt: a drive letter in lower case,
// another case of the folders' names, the \\?\ form and / among \. An input under the current
// folder or --base is kept under --out-dir whichever spelling it comes in, in its own spelling.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/exit_status.h"
#include "engine/output_names.h"
#include "modeller/files/file_identity.h"
#include "modeller/files/file_system.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using modeller::utf8Text;

class WindowsPathsTest : public support::ProgramRunTest {
protected:
    WindowsPathsTest() : ProgramRunTest("windows-paths") {}

    // The current folder is 作業 フォルダ in the test's folder while the test runs.
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        work = folder / L"\u4f5c\u696d \u30d5\u30a9\u30eb\u30c0";
        fs::create_directories(work / "Sub");
        for (const wchar_t *name : {L"\u8868.lwo", L"\u30bd.lwo", L"Sub\\\u8868.lwo"})  // 表.lwo, ソ.lwo
            fs::copy_file(fs::path(support::kExamples) / "tile.lwo", work / name);
        previous = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        ProgramRunTest::TearDown();
    }

    static std::string text(const fs::path &path) { return utf8Text(path.wstring()); }

    // The path with its drive letter in the other case.
    static std::string otherDrive(std::string path)
    {
        path[0] = static_cast<char>(path[0] ^ 0x20);
        return path;
    }
    // The path with every ASCII letter in upper case.
    static std::string upperCase(std::string path)
    {
        for (char &c : path)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return path;
    }
    static std::string forwardSlashes(std::string path)
    {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    fs::path work, previous;
};

TEST_F(WindowsPathsTest, InputsUnderTheBaseAreKeptHoweverTheirPathIsSpelt)
{
    const std::string here = text(work), out = text(folder / "out"), longOut = "\\\\?\\" + out;
    struct Case {
        std::string folder, base, input, kept;  // kept: where under the output folder the input goes
    };
    const Case cases[] = {
        {out, "", otherDrive(here) + "\\\u8868.lwo", "\u8868.lwo"},
        {out, "", upperCase(here) + "\\\u8868.lwo", "\u8868.lwo"},
        {out, "", "\\\\?\\" + here + "\\\u8868.lwo", "\u8868.lwo"},
        {longOut, "", "\\\\?\\" + here + "\\Sub\\\u8868.lwo", "Sub\\\u8868.lwo"},
        {out, "", forwardSlashes(here) + "/Sub/\u8868.lwo", "Sub\\\u8868.lwo"},
        {out, otherDrive(here), ".\\\u30bd.lwo", "\u30bd.lwo"},
        {out, upperCase(here) + "\\", "\\\\?\\" + here + "\\Sub\\\u8868.lwo", "Sub\\\u8868.lwo"},
        {out, "\\\\?\\" + otherDrive(here), "sub\\\u8868.lwo", "sub\\\u8868.lwo"},  // the input's own spelling
        {out, otherDrive(here) + "\\SUB", here + "\\Sub\\\u8868.lwo", "\u8868.lwo"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.folder + " | " + test.base + " | " + test.input);
        std::string named, error;
        EXPECT_TRUE(engine::outputInFolder({test.folder, test.base, ""}, test.input, named, error)) << error;
        EXPECT_EQ(named, test.folder + "\\" + test.kept);
        std::vector<std::string> args = {"run", test.input, "--select", "pol:all", "Clear_SketchCol"};
        args.insert(args.end(), {"--out-dir", test.folder});
        if (!test.base.empty()) args.insert(args.end(), {"--base", test.base});
        EXPECT_EQ(program(args), engine::kExitOk) << errors;
        EXPECT_NE(output.find("wrote " + test.folder + "\\" + test.kept + "\n"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_regular_file(folder / "out" / modeller::wideText(test.kept)));
        fs::remove_all(folder / "out");
    }
}

TEST_F(WindowsPathsTest, InputsOutsideTheBaseAreStillRefused)
{
    const std::string here = text(work);
    for (const std::string &input : {text(folder / "x.lwo"), otherDrive(here) + "\\..\\x.lwo",
                                     "\\\\?\\" + text(folder) + "\\x.lwo", here + " 2\\x.lwo"}) {
        SCOPED_TRACE(input);
        std::string named, error;
        EXPECT_FALSE(engine::outputInFolder({"out", "", ""}, input, named, error));
        EXPECT_EQ(error, input + " lies outside the current folder, whose folders --out-dir keeps: give --base a "
                                 "folder that holds every input");
    }
}

// Outputs not made yet are one file however their paths are spelt.
TEST_F(WindowsPathsTest, OutputsSpeltApartAreOneFile)
{
    const std::string here = text(work);
    const std::string spellings[] = {otherDrive(here) + "\\out.lwo", "\\\\?\\" + here + "\\out.lwo",
                                     forwardSlashes(upperCase(here)) + "/OUT.lwo", here + "\\Sub\\..\\out.lwo"};
    for (const std::string &other : spellings) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(modeller::nameOneFile(here + "\\out.lwo", other));
        EXPECT_EQ(engine::sharedOutput({here + "\\out.lwo", other}), here + "\\out.lwo and " + other);
    }
}

}  // namespace
