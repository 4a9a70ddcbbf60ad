// Wildcards and lists of files on Windows, where no shell expands * and ? for a program: run and
// info over Japanese names in code page 932, the file system's folding of case, a pattern that
// matches nothing, and a list in the ANSI code page of more paths than a command line holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "engine/exit_status.h"
#include "modeller/files/file_system.h"
#include "modeller/files/wildcards.h"
#include "support/module_test.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using modeller::utf8Text;

std::string text(const fs::path &path)
{
    return utf8Text(path.wstring());
}

TEST(Wildcards, MatchAsTheFileSystemComparesNames)
{
    struct Case {
        const wchar_t *name, *pattern;
        bool matches;
    };
    const Case cases[] = {
        {L"\u8868.lwo", L"*.lwo", true},
        {L"\u30b0\u30ea\u30c3\u30c9.LWO", L"*.lwo", true},  // グリッド.LWO: case is folded
        {L"rig.lwo", L"RIG.*", true},
        {L"\u00e9t\u00e9.lwo", L"\u00c9T\u00c9.lwo", true},  // été: beyond ASCII too
        {L"\u8868.lwo.bak", L"*.lwo", false},
        {L"\U00020BB7.lwo", L"?.lwo", true},  // 𠮷, one character of two UTF-16 units
        {L"\ud55c\uae00.lwo", L"?.lwo", false},
        {L"\ud55c\uae00.lwo", L"??.lwo", true},
        {L"a.lwo", L"a*b*.lwo", false},
        {L"axxbyy.lwo", L"a*b*.lwo", true},
        {L"", L"*", true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(utf8Text(test.name) + " ~ " + utf8Text(test.pattern));
        EXPECT_EQ(modeller::matchesWildcards(utf8Text(test.name), utf8Text(test.pattern)), test.matches);
    }
    // the ? of the long form is no wildcard
    EXPECT_FALSE(modeller::hasWildcards("\\\\?\\C:\\tile.lwo"));
    EXPECT_TRUE(modeller::hasWildcards("\\\\?\\C:\\*.lwo"));
}

class FileListsTest : public support::ProgramRunTest {
protected:
    FileListsTest() : ProgramRunTest("file-lists") {}

    // each test works in its folder, as a user in cmd does, and leaves the folder it came from as it was
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        before = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override
    {
        fs::current_path(before);
        ProgramRunTest::TearDown();
    }

    void copies(const std::vector<std::wstring> &names)
    {
        for (const std::wstring &name : names) {
            fs::create_directories(fs::path(name).parent_path().empty() ? folder
                                                                        : folder / fs::path(name).parent_path());
            fs::copy_file(fs::path(support::kExamples) / "rig.lwo", folder / name);
        }
    }

    static std::vector<std::string> namesIn(const fs::path &where)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(where))
            names.push_back(text(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path before;
};

const std::vector<std::wstring> kJapanese = {L"\u8868.lwo", L"\u30bd\u30fc\u30c9.lwo", L"\u30b0\u30ea\u30c3\u30c9.LWO",
                                             L"\ud55c\uae00.lwo"};  // 表, ソード (5C trail bytes), グリッド, 한글

TEST_F(FileListsTest, RunAndInfoExpandWildcardsOverJapaneseNames)
{
    ASSERT_EQ(GetACP(), 932u) << "the Wine stage runs in code page 932";
    copies(kJapanese);
    copies({L"\u30e1\u30e2.txt.bak", L"\u30b5\u30d6\\\u5341\u5b57.lwo"});  // メモ.txt.bak, サブ\十字.lwo
    // the matches stand where the files stand: none becomes a step for want of a dot
    ASSERT_EQ(program({"run", "*.lwo", "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "--out-dir",
                       "\xE5\x87\xBA\xE5\x8A\x9B", "-q"}),  // 出力
              engine::kExitOk)
        << errors;
    std::vector<std::string> expected;
    for (const std::wstring &name : kJapanese)
        expected.push_back(utf8Text(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder / L"\u51fa\u529b"), expected);
    EXPECT_NE(output.find("summary: 4 files, 4 done, 0 failed, 4 written\n"), std::string::npos) << output;

    // info, in-process and through the built program's own command line, and in a folder's part
    ASSERT_EQ(program({"info", "*.lwo"}), engine::kExitOk) << errors;
    for (const std::string &name : expected)
        EXPECT_NE(output.find(name + ": 2 layers"), std::string::npos) << name << "\n" << output;
    cli::ChildProcess child(TESSIVANE_PROGRAM, {"--module", support::modulePath(), "info", "*.LWO", "-j", "2"}, {});
    cli::ChildOutput result = child.wait();
    std::string out;
    child.readOut([&](std::string_view piece) { out.append(piece); });
    EXPECT_EQ(result.status, engine::kExitOk) << result.err;
    EXPECT_NE(out.find("summary: 4 files, 4 done, 0 failed"), std::string::npos) << out;
    ASSERT_EQ(program({"info", "\xE3\x82\xB5*\\*.lwo"}), engine::kExitOk) << errors;  // サ*\*.lwo
    EXPECT_EQ(output.rfind("\xE3\x82\xB5\xE3\x83\x96\\\xE5\x8D\x81\xE5\xAD\x97.lwo: 2 layers", 0), 0u) << output;
}

TEST_F(FileListsTest, APatternThatMatchesNothingIsNamed)
{
    copies({L"\u8868.lwo"});
    EXPECT_EQ(program({"info", "\xE8\xA1\xA8.lwo", "*.lwx"}), engine::kExitUsage);
    EXPECT_EQ(errors.rfind("tessivane: *.lwx: no file matches it (--no-glob takes * and ? as they are)\n", 0), 0u)
        << errors;
    EXPECT_EQ(program({"run", "\xE7\x84\xA1\\*.lwo", "Set_PTagBoneUp=Z", "--out-dir", "out"}), engine::kExitUsage);
    EXPECT_THAT(errors, testing::StartsWith("tessivane: \xE7\x84\xA1\\*.lwo: no file matches it"));  // 無\*.lwo
    EXPECT_FALSE(fs::exists(folder / "out"));
    // --no-glob takes the name as it is, which Windows cannot open
    EXPECT_EQ(program({"info", "--no-glob", "*.lwo"}), engine::kExitFile);
    EXPECT_THAT(errors, testing::StartsWith("tessivane: *.lwo: cannot open the file: "));
}

// A list as a Japanese system writes it (code page 932, CRLF) of more names than one command line
// could carry; the files are copies of a small sample. The run against the shipped module takes
// the ten thousand a studio's list holds; the counted module's run, a thousand of them.
TEST_F(FileListsTest, AListInTheAnsiCodePageRunsInOneBatch)
{
    const char *shipped = std::getenv("TESSIVANE_SHIPPED_MODULE");
    const int kCount = shipped && support::modulePath() == shipped ? 10000 : 1000;
    std::string list;
    for (int index = 0; index < kCount; ++index) {
        std::wstring name = L"\u8868" + std::to_wstring(index / 100) + L"\\\u30bd" + std::to_wstring(index) + L".lwo";
        copies({name});
        int size = WideCharToMultiByte(932, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size - 1), '\0');
        WideCharToMultiByte(932, 0, name.c_str(), -1, bytes.data(), size, nullptr, nullptr);
        list += bytes + "\r\n";
    }
    std::ofstream(folder / "list.txt", std::ios::binary) << list;
    ASSERT_EQ(program({"run", "--files-from", "list.txt", "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "--out-dir",
                       "out", "-q"}),
              engine::kExitOk)
        << errors.substr(0, 2000);
    const std::string count = std::to_string(kCount);
    EXPECT_NE(output.find("summary: " + count + " files, " + count + " done, 0 failed, " + count + " written\n"),
              std::string::npos)
        << output.substr(output.size() > 500 ? output.size() - 500 : 0);
    size_t written = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder / "out"))
        written += entry.is_regular_file();
    EXPECT_EQ(written, size_t(kCount));
    const std::wstring last = std::to_wstring(kCount - 1);
    EXPECT_TRUE(
        fs::exists(folder / L"out" / (L"\u8868" + std::to_wstring((kCount - 1) / 100)) / (L"\u30bd" + last + L".lwo")));
}

}  // namespace
