// A batch's output names: the input's own name in the folder, compared as a file system that
// ignores case compares them, and with the inputs by the file each names.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/output_names.h"
#include "support/test_files.h"

namespace {

TEST(OutputNames, TheInputsNameInTheFolder)
{
    struct Case {
        const char *folder, *input, *output;
    };
    const Case cases[] = {
        {"out", "tile.lwo", "out/tile.lwo"},
        {"out/", "a/b/tile.lwo", "out/tile.lwo"},
        // ソード in UTF-8: no byte of a multibyte character is a separator
        {"out", "in/\xE3\x82\xBD\xE3\x83\xBC\xE3\x83\x89.lwo", "out/\xE3\x82\xBD\xE3\x83\xBC\xE3\x83\x89.lwo"},
#ifdef _WIN32
        {"out\\", "C:\\in\\tile.lwo", "out\\tile.lwo"},
#else
        {"out", "in/a\\b.lwo", "out/a\\b.lwo"},  // a backslash is part of a name there
#endif
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.input);
        EXPECT_EQ(engine::fileInFolder(test.folder, test.input), test.output);
    }
}

TEST(OutputNames, CaseIsFoldedInEveryAlphabetFileSystemsFold)
{
    const std::pair<const char *, const char *> same[] = {
        {"Rig.LWO", "rig.lwo"},
        {"CAF\xC3\x89.lwo", "caf\xC3\xA9.lwo"},                  // É, é
        {"\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89"},                // ΑΩ, αω
        {"\xD0\x90\xD0\x81", "\xD0\xB0\xD1\x91"},                // АЁ, аё
        {"\xC4\x80\xC5\x81", "\xC4\x81\xC5\x82"},                // ĀŁ, āł
        {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                        // full-width Ａ, ａ
        {"\x83\x5C.lwo", "\xE3\x82\xBD.lwo"},                    // ソ in code page 932 and in UTF-8
    };
    for (const auto &[first, second] : same) {
        SCOPED_TRACE(first);
        EXPECT_EQ(engine::caseFolded(first), engine::caseFolded(second));
    }
    // kana, kanji and marks have no case; ソ and 表 differ though both end in the byte 0x5C in code page 932
    EXPECT_NE(engine::caseFolded("\xE3\x82\xBD"), engine::caseFolded("\xE8\xA1\xA8"));
    EXPECT_NE(engine::caseFolded("\xC3\x97"), engine::caseFolded("\xC3\xB7"));  // × is no letter
}

TEST(OutputNames, TheFirstSharedOutputIsNamed)
{
    EXPECT_EQ(engine::sharedOutput({"out/a/tile.lwo", "out/b/tile.lwo"}), "");
    EXPECT_EQ(engine::sharedOutput({"out/tile.lwo", "out/tile.lwo"}), "out/tile.lwo");
    EXPECT_EQ(engine::sharedOutput({"out/A/Rig.lwo", "out/x.lwo", "out/a/rIG.lwo"}), "out/A/Rig.lwo and out/a/rIG.lwo");
    // ソ.lwo and 表.lwo are two files
    EXPECT_EQ(engine::sharedOutput({"out/\xE3\x82\xBD.lwo", "out/\xE8\xA1\xA8.lwo"}), "");
}

class ReplacedInput : public support::FolderTest {
protected:
    ReplacedInput() : FolderTest("replaced-input") {}
};

TEST_F(ReplacedInput, AnOutputThatIsAnotherInputIsNamed)
{
    const std::string a = (folder / "a.lwo").string(), b = (folder / "b.lwo").string();
    const std::string out = (folder / "out").string(), link = (folder / "link.lwo").string();
    support::writeFileBytes(a, std::vector<uint8_t>{1});
    support::writeFileBytes(b, std::vector<uint8_t>{2});
    struct Case {
        std::vector<std::string> outputs;
        size_t objects;
        std::string replaced;  // the output named, empty when none replaces an input
    };
    std::vector<Case> cases = {
        {{out + "/a.lwo", out + "/b.lwo"}, 2, ""},
        {{a, b}, 2, ""},  // each object over its own input, as -o may be
        {{b, a}, 2, b},
        {{out + "/a.lwo", out + "/b.lwo", a}, 2, a},  // a page or the index is no input's own
        {{(folder / "new" / ".." / "b.lwo").string()}, 0, (folder / "new" / ".." / "b.lwo").string()},
    };
    std::error_code linked;
    std::filesystem::create_symlink(b, link, linked);
    if (!linked) cases.push_back({{link}, 0, link});
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.outputs));
        EXPECT_EQ(engine::replacedInput({a, b}, test.outputs, test.objects),
                  test.replaced.empty() ? "" : test.replaced + " would replace the input " + (test.replaced == a ? a : b));
    }
}

}  // namespace
