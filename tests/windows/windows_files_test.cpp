// The program on Windows as a Japanese artist uses it (code page 932): paths outside that code page,
// names whose code page 932 bytes hold a backslash, Ctrl+Break during a write, a replace that fails,
// a read-only target, and a long path, each through the built program or the whole program in-process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/child_process.h"
#include "engine/exit_status.h"
#include "modeller/files/file_system.h"
#include "modeller/io/output_file.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using modeller::utf8Text;
using modeller::windowsReason;
using support::kExamples;

class WindowsFilesTest : public support::ProgramRunTest {
protected:
    WindowsFilesTest() : ProgramRunTest("windows-files") {}

    // The path as the program's arguments carry it: UTF-8.
    static std::string text(const fs::path &path) { return utf8Text(path.wstring()); }

    // What a child that has ended wrote to standard output.
    static std::string outputOf(cli::ChildProcess &child)
    {
        std::string out;
        child.readOut([&](std::string_view piece) { out.append(piece); });
        return out;
    }

    // A copy of a sample at a path given in UTF-16, its folders made.
    fs::path copyOf(const std::string &sampleName, const fs::path &path)
    {
        fs::create_directories(path.parent_path());
        fs::copy_file(fs::path(kExamples) / sampleName, path);
        return path;
    }

    // The names in a folder, in UTF-8, sorted; asked of Windows itself, so that a folder in the
    // \\?\ form is listed too.
    static std::vector<std::string> namesIn(const fs::path &where)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((where.wstring() + L"\\*").c_str(), &found);
        for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(utf8Text(name));
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Café, 한글 and 〜 (U+301C) are outside code page 932; ソード holds the byte 0x5C there.
TEST_F(WindowsFilesTest, PathsOutsideTheSystemCodePageAreReadAndWritten)
{
    ASSERT_EQ(GetACP(), 932u) << "the Wine stage runs in code page 932";
    const fs::path inputs[] = {folder / L"Caf\u00e9" / L"rig.lwo", folder / L"\ud55c\uae00" / L"\ubaa8\ub378.lwo",
                               folder / L"\u30ad\u30e3\u30e9\u301c\u6539.lwo", folder / L"\u30bd\u30fc\u30c9.lwo"};
    for (const fs::path &input : inputs) {
        SCOPED_TRACE(text(input));
        copyOf("rig.lwo", input);
        fs::path out = input.parent_path() / (input.stem().wstring() + L"-up.lwo");
        ASSERT_EQ(program({"run", text(input), "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "-o", text(out)}),
                  engine::kExitOk)
            << errors;
        EXPECT_NE(output.find("wrote " + text(out) + "\n"), std::string::npos) << output;
        ASSERT_EQ(program({"info", text(out)}), engine::kExitOk) << errors;
        EXPECT_EQ(output.rfind(text(out) + ": 2 layers", 0), 0u) << output;
        fs::remove(out);
        EXPECT_THAT(namesIn(input.parent_path()), testing::Not(testing::Contains(testing::StartsWith(".tsv-"))));
        fs::remove(input);
    }
}

// The built program takes its arguments from the wide command line, whatever the code page lacks,
// and writes UTF-8 with LF line ends to a file; its module loads from a folder named Café.
TEST_F(WindowsFilesTest, TheBuiltProgramTakesUtf16ArgumentsAndWritesUtf8)
{
    fs::path install = folder / L"Caf\u00e9";
    fs::create_directories(install);
    fs::copy_file(TESSIVANE_PROGRAM, install / "tessivane.exe");
    fs::copy_file(support::modulePath(), install / "Tessivane.p");
    fs::path input = copyOf("rig.lwo", folder / L"\ud55c\uae00" / L"\u30b0\u30ea\u30c3\u30c9.lwo");  // 한글/グリッド.lwo
    cli::ChildProcess child(text(install / "tessivane.exe"), {"info", text(input)}, {});
    cli::ChildOutput result = child.wait();
    EXPECT_EQ(result.status, engine::kExitOk) << result.err;
    std::string out = outputOf(child);
    EXPECT_EQ(out.rfind(text(input) + ": 2 layers, 20 points, 15 polygons\n", 0), 0u) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos);

    // a failure's message on standard error ends its lines with LF too
    cli::ChildProcess failing(text(install / "tessivane.exe"), {"info", text(folder / L"\u306a\u3044.lwo")}, {});
    result = failing.wait();
    EXPECT_EQ(result.status, engine::kExitFile);
    EXPECT_EQ(result.err.rfind("tessivane: " + text(folder / L"\u306a\u3044.lwo") + ": cannot open the file: ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos);

    // the module's path as the program found it, in UTF-8 and with one separator
    cli::ChildProcess version(text(install / "tessivane.exe"), {"version"}, {});
    result = version.wait();
    EXPECT_EQ(result.status, engine::kExitOk) << result.err;
    out = outputOf(version);
    EXPECT_NE(out.find("module " + text(install / "Tessivane.p") + " file version 0.1.5.0\n"), std::string::npos) << out;
}

// In code page 932 ソ is 83 5C and 表 95 5C: the trail byte is a backslash, which must not cut the
// name of a batch's output, nor make two names one.
TEST_F(WindowsFilesTest, BatchOutputsKeepNamesWhoseCodePageBytesHoldABackslash)
{
    const std::wstring names[] = {L"\u30bd\u30fc\u30c9.lwo", L"\u30bd.lwo", L"\u5341\u5b57.lwo", L"\u8868.lwo"};
    std::vector<std::string> args = {"run"}, expected;
    for (const std::wstring &name : names) {
        args.push_back(text(copyOf("tile.lwo", folder / "in" / name)));
        expected.push_back(utf8Text(name));
    }
    fs::create_directories(folder / "out");
    args.insert(args.end(),
                {"--select", "pol:all", "Clear_SketchCol", "--out-dir", text(folder / "out"), "--base", text(folder / "in")});
    ASSERT_EQ(program(args), engine::kExitOk) << errors << output;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder / "out"), expected);
}

// A batch's pages under names outside ASCII, one of them outside code page 932 too, in a folder the
// batch makes: each child's row of the index is read back and removed whatever the code page, and
// the index links each page by its name percent-encoded from UTF-8.
TEST_F(WindowsFilesTest, BatchPagesKeepNamesOutsideTheCodePage)
{
    const std::pair<std::wstring, std::string> names[] = {
        {L"\u8868.lwo", "%E8%A1%A8.lwo.html"},                                           // 表
        {L"\u30bd.lwo", "%E3%82%BD.lwo.html"},                                           // ソ
        {L"\U0001F600\u9854.lwo", "%F0%9F%98%80%E9%A1%94.lwo.html"},                     // 😀顔
        {L"\u30ad\u30e3\u30e9 \u8868.lwo", "%E3%82%AD%E3%83%A3%E3%83%A9%20%E8%A1%A8.lwo.html"},  // キャラ 表
    };
    const std::wstring pages = L"\u30da\u30fc\u30b8";  // ページ
    std::vector<std::string> args = {"run"}, expected = {"index.html"};
    for (const auto &[name, link] : names) {
        copyOf("tile.lwo", folder / name);
        args.push_back(utf8Text(name));
        expected.push_back(utf8Text(name) + ".html");
    }
    args.insert(args.end(), {"--view-dir", utf8Text(pages), "-j", "4"});
    const fs::path started = fs::current_path();
    fs::current_path(folder);
    const int status = program(args);
    fs::current_path(started);
    ASSERT_EQ(status, engine::kExitOk) << errors << output;
    EXPECT_NE(output.find("4 done, 0 failed"), std::string::npos) << output;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder / pages), expected) << "a page of each file and the index, no row left";
    std::ifstream in(folder / pages / "index.html", std::ios::binary);
    const std::string index{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto &[name, link] : names) {
        EXPECT_NE(index.find("<tr class=\"ok\"><td class=\"file\">" + utf8Text(name) + "</td>"), std::string::npos)
            << index;
        EXPECT_NE(index.find("<a href=\"./" + link + "\">page</a>"), std::string::npos) << index;
    }
}

// The console's control handler on Ctrl+C, Ctrl+Break or closing the console, with an output's temporary file open: it removes the
// file and ends the program with the status Ctrl+C gives. The handler is called as Windows calls it;
// Wine does not deliver a console's events to a program started without a terminal.
TEST_F(WindowsFilesTest, TheControlHandlerRemovesTheTemporaryFileAndFails)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // the dying copy of the test runs this test again in a folder of its own, up to the statement:
    // it is told this one's, which it inherits, and takes its own away
    if (GetEnvironmentVariableW(L"TESSIVANE_TEST_OUTPUT", nullptr, 0) == 0)
        SetEnvironmentVariableW(L"TESSIVANE_TEST_OUTPUT", (folder / L"\u51fa\u529b.lwo").c_str());
    for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
        SCOPED_TRACE(event);
        EXPECT_EXIT(
            {
                wchar_t path[1024];
                GetEnvironmentVariableW(L"TESSIVANE_TEST_OUTPUT", path, 1024);
                if (fs::path(path).parent_path() != folder) fs::remove_all(folder);
                modeller::OutputFile file;
                modeller::OutputError error;
                if (!file.open(utf8Text(path), error)) std::exit(1);
                modeller::removeOutputTemporaryAndEnd(event);
                std::exit(2);
            },
            testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "");
        EXPECT_THAT(namesIn(folder), testing::IsEmpty());
    }
    SetEnvironmentVariableW(L"TESSIVANE_TEST_OUTPUT", nullptr);
    // other events are left to the handlers after it
    EXPECT_FALSE(modeller::removeOutputTemporaryAndEnd(CTRL_LOGOFF_EVENT));
}

// Each run's temporary file has a name of its own.
TEST_F(WindowsFilesTest, TheTemporaryFileIsNamedAfreshEachTime)
{
    std::vector<std::string> seen;
    for (int run = 0; run < 2; ++run) {
        modeller::OutputFile file;
        modeller::OutputError error;
        ASSERT_TRUE(file.open(text(folder / "out.lwo"), error)) << error.message();
        seen.push_back(namesIn(folder).at(0));
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_THAT(namesIn(folder), testing::IsEmpty());
}

// A target another program holds open is refused before any step, with Windows' reason; one that
// becomes so during the run fails the final replace with the reason. Neither leaves a file behind.
TEST_F(WindowsFilesTest, AReplaceThatCannotBeDoneSaysWhy)
{
    std::string tile = sample("tile.lwo");
    fs::path target = folder / "held.lwo";
    std::ofstream(target) << "previous";
    const std::string sharing = windowsReason(ERROR_SHARING_VIOLATION);
    {
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(program({"run", tile, "--select", "pol:all", "Clear_SketchCol", "-o", text(target)}), engine::kExitFile);
        CloseHandle(held);
    }
    EXPECT_EQ(errors, "tessivane: " + text(target) + ": cannot replace it: " + sharing + "\n");
    EXPECT_EQ(output.find("Clear_SketchCol"), std::string::npos) << "a step ran: " << output;

    // held from after the output was opened until after the write
    modeller::OutputError error;
    {
        modeller::OutputFile file;
        ASSERT_TRUE(file.open(text(target), error)) << error.message();
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(file.write(reinterpret_cast<const uint8_t *>("new"), 3));
        EXPECT_FALSE(file.commit());
        CloseHandle(held);
    }
    // Windows tells a held file by a sharing violation, Wine by a denied access
    EXPECT_THAT(error.message(),
                testing::AnyOf(text(target) + ": cannot put the written file in place: " + sharing,
                               text(target) + ": cannot put the written file in place: " +
                                   windowsReason(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"held.lwo", "tile.lwo"}));
    EXPECT_EQ(support::fileBytes(target), "previous");
}

// CON with no console to write to is refused before any step, with Windows' reason. The built
// program runs detached from any console.
TEST_F(WindowsFilesTest, AConsoleThatIsNotThereIsRefusedBeforeTheWork)
{
    std::string tile = sample("tile.lwo");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    fs::path outPath = folder / "out.txt", errPath = folder / "err.txt";
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW, 0, nullptr);
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    std::wstring line = L"\"" + fs::path(TESSIVANE_PROGRAM).wstring() + L"\" --module \"" +
                        fs::path(support::modulePath()).wstring() + L"\" run \"" + fs::path(tile).wstring() +
                        L"\" --select pol:all Clear_SketchCol -o CON";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    for (HANDLE handle : {process.hProcess, process.hThread, out, err})
        CloseHandle(handle);
    EXPECT_EQ(status, static_cast<DWORD>(engine::kExitFile));
    std::string told = support::fileBytes(errPath);
    EXPECT_EQ(told.rfind("tessivane: CON: cannot write to it: ", 0), 0u) << told;
    EXPECT_GT(told.size(), std::string("tessivane: CON: cannot write to it: \n").size()) << "no reason given";
    EXPECT_EQ(support::fileBytes(outPath), "") << "a step ran";
}

// A read-only target is refused with the reason, not replaced, and keeps its attribute.
TEST_F(WindowsFilesTest, AReadOnlyTargetIsRefused)
{
    std::string tile = sample("tile.lwo");
    fs::path target = folder / "kept.lwo";
    std::ofstream(target) << "previous";
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(program({"run", tile, "--select", "pol:all", "Clear_SketchCol", "-o", text(target)}), engine::kExitFile);
    EXPECT_EQ(errors, "tessivane: " + text(target) + ": cannot replace it: the file is read-only\n");
    EXPECT_EQ(support::fileBytes(target), "previous");
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder path past the narrow limit: read, written and replaced in the \\?\ form, nothing left.
TEST_F(WindowsFilesTest, LongPathsAreReadAndWritten)
{
    std::vector<std::wstring> levels;  // in the \\?\ form, from the top down
    fs::path deep = folder;
    while (deep.wstring().size() < 260) {
        deep /= std::wstring(40, L'\u6df1');  // 深
        levels.push_back(L"\\\\?\\" + deep.wstring());
        ASSERT_TRUE(CreateDirectoryW(levels.back().c_str(), nullptr));
    }
    std::wstring prefixed = levels.back();
    ASSERT_TRUE(CopyFileW((fs::path(kExamples) / "tile.lwo").c_str(), (prefixed + L"\\tile.lwo").c_str(), TRUE));
    std::string input = text(deep / "tile.lwo"), out = text(deep / "out.lwo");
    for (int run = 0; run < 2; ++run) {  // made, then replaced
        ASSERT_EQ(program({"run", input, "--select", "pol:all", "Clear_SketchCol", "-o", out}), engine::kExitOk) << errors;
        EXPECT_NE(output.find("wrote " + out + "\n"), std::string::npos) << output;
    }
    ASSERT_EQ(program({"info", out}), engine::kExitOk) << errors;
    EXPECT_EQ(namesIn(prefixed), (std::vector<std::string>{"out.lwo", "tile.lwo"}));
    // taken down by hand, as the test's own clean-up takes no \\?\ paths
    for (const wchar_t *name : {L"\\out.lwo", L"\\tile.lwo"})
        DeleteFileW((prefixed + name).c_str());
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        EXPECT_TRUE(RemoveDirectoryW(level->c_str()));
}

}  // namespace
