// A batch's output names: the input's own name in the folder, compared as a file system that
// ignores case compares them.
#include <gtest/gtest.h>

#include "engine/output_names.h"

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

}  // namespace
