// Text the built program writes to a file or a pipe, in the encoding the user picks: UTF-8 with LF
// by default, code page 932 with CRLF for oem and ansi on a Japanese system; an object written to
// standard output is bytes, whichever is picked.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "engine/exit_status.h"
#include "modeller/files/file_system.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

// 表 in UTF-8 and in code page 932, whose trail byte is a backslash
const std::string kTableUtf8 = "\xE8\xA1\xA8", kTable932 = "\x95\x5C";

class OutputEncodingTest : public support::ProgramRunTest {
protected:
    OutputEncodingTest() : ProgramRunTest("output-encoding") {}

    struct Ran {
        int status;
        std::string out, err;
    };

    // The built program run with TESSIVANE_OUTPUT_ENCODING set to variable (unset when empty).
    static Ran built(const std::vector<std::string> &args, const char *variable = "")
    {
        SetEnvironmentVariableA("TESSIVANE_OUTPUT_ENCODING", *variable ? variable : nullptr);
        std::vector<std::string> all = {"--module", support::modulePath()};
        all.insert(all.end(), args.begin(), args.end());
        cli::ChildProcess child(TESSIVANE_PROGRAM, all, {});
        cli::ChildOutput ended = child.wait();
        std::string out;
        child.readOut([&](std::string_view piece) { out.append(piece); });
        SetEnvironmentVariableA("TESSIVANE_OUTPUT_ENCODING", nullptr);
        return {ended.status, out, ended.err};
    }

    // The UTF-8 text as code page 932 with CRLF, for text whose one character outside ASCII is 表.
    static std::string in932(std::string text)
    {
        for (size_t at = text.find(kTableUtf8); at != std::string::npos; at = text.find(kTableUtf8, at))
            text.replace(at, kTableUtf8.size(), kTable932);
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.insert(at, "\r");
        return text;
    }

    std::string table()
    {
        fs::path path = folder / L"\u8868.lwo";
        fs::copy_file(sample("tile.lwo"), path);
        return modeller::utf8Text(path.wstring());
    }
};

TEST_F(OutputEncodingTest, TheSystemIsJapanese)
{
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_EQ(GetACP(), 932u);
}

// The report and the messages, each way of choosing; the default stays UTF-8 with LF.
TEST_F(OutputEncodingTest, RedirectedTextIsInTheChosenEncoding)
{
    std::string input = table(), missing = modeller::utf8Text((folder / L"\u8868\u8868.lwo").wstring());
    Ran utf8 = built({"info", input});
    ASSERT_EQ(utf8.status, engine::kExitOk) << utf8.err;
    ASSERT_NE(utf8.out.find(kTableUtf8 + ".lwo: 1 layer"), std::string::npos) << utf8.out;
    ASSERT_EQ(utf8.out.find('\r'), std::string::npos) << utf8.out;
    struct Case {
        std::vector<std::string> options;
        const char *variable;
        bool inCodePage;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"--output-encoding", "utf-8"}, "", false},
        {{"--output-encoding", "oem"}, "", true},
        {{"--output-encoding=ansi"}, "", true},
        {{}, "oem", true},
        {{}, "ansi", true},
        {{"--output-encoding", "utf-8"}, "oem", false},  // the option wins
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"info", input});
        Ran ran = built(args, c.variable);
        EXPECT_EQ(ran.status, engine::kExitOk) << ran.err;
        EXPECT_EQ(ran.out, c.inCodePage ? in932(utf8.out) : utf8.out) << c.variable;

        args.back() = missing;
        Ran failed = built(args, c.variable);
        EXPECT_EQ(failed.status, engine::kExitFile);
        std::string named = c.inCodePage ? kTable932 + kTable932 + ".lwo: " : kTableUtf8 + kTableUtf8 + ".lwo: ";
        EXPECT_NE(failed.err.find(named), std::string::npos) << failed.err;
        EXPECT_EQ(failed.err.find("\r\n") != std::string::npos, c.inCodePage) << failed.err;
    }
    // a batch's children write UTF-8 to it, and it writes as asked
    Ran batch = built({"info", input, input}), encoded = built({"info", input, input}, "oem");
    ASSERT_EQ(batch.status, engine::kExitOk) << batch.err;
    EXPECT_NE(batch.out.find(kTableUtf8), std::string::npos) << batch.out;
    EXPECT_EQ(encoded.out, in932(batch.out));
}

// An object on standard output and a JSON report stay as they are.
TEST_F(OutputEncodingTest, BytesAndJsonAreNotReencoded)
{
    std::string input = table();
    const std::vector<std::string> runs[] = {
        {"run", input, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", "-"},
        {"run", input, "--select", "pol:all", "FixMirrorEdgeWgt", "--view", "-"},
        {"view", input, "-o", "-"},
        {"info", "--json", input},
        {"info", "--json", input, input},
    };
    for (const std::vector<std::string> &args : runs) {
        Ran utf8 = built(args);
        ASSERT_EQ(utf8.status, engine::kExitOk) << args.front() << utf8.err;
        Ran oem = built(args, "oem");
        EXPECT_EQ(oem.status, engine::kExitOk) << oem.err;
        EXPECT_TRUE(oem.out == utf8.out) << args.front() << " " << args.back();
    }
}

TEST_F(OutputEncodingTest, AnUnknownEncodingIsRefused)
{
    Ran option = built({"--output-encoding", "cp932", "list"});
    EXPECT_EQ(option.status, engine::kExitUsage);
    EXPECT_EQ(option.err.rfind("tessivane: --output-encoding: unknown encoding cp932 (utf-8, oem or ansi)\n", 0), 0u)
        << option.err;
    Ran variable = built({"list"}, "sjis");
    EXPECT_EQ(variable.status, engine::kExitUsage);
    EXPECT_EQ(variable.err.rfind("tessivane: TESSIVANE_OUTPUT_ENCODING: unknown encoding sjis", 0), 0u)
        << variable.err;
}

}  // namespace
