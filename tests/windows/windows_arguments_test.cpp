// The program's arguments on Windows: read from the wide command line and carried as UTF-8,
// whatever the system code page holds, never mapped to look-alikes.
#include <gtest/gtest.h>
#include <windows.h>

#include "cli/windows_arguments.h"
#include "engine/display_text.h"

namespace {

TEST(WindowsArguments, Utf8WhateverTheSystemCodePageHolds)
{
    struct Case {
        std::wstring given;
        std::string argument;
    };
    const Case cases[] = {
        {L"tile.lwo", "tile.lwo"},
        {L"\u6cd5\u7dda", "\xE6\xB3\x95\xE7\xB7\x9A"},              // 法線, in code page 932 too
        {L"caf\u00e9", "caf\xC3\xA9"},                              // é, which code page 932 lacks: not "cafe"
        {L"\ud55c\uae00", "\xED\x95\x9C\xEA\xB8\x80"},              // 한글
        {L"\u30bd.lwo", "\xE3\x82\xBD.lwo"},                        // ソ, whose code page 932 trail byte is '\'
        {L"\u30ad\u30e3\u30e9\u301c\u6539", "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x80\x9C\xE6\x94\xB9"},  // U+301C
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(engine::hexBytes(test.argument));
        std::vector<std::string> args = cli::argumentsOf(L"tessivane.exe info \"" + test.given + L"\" -j 2");
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0], "info");
        EXPECT_EQ(args[1], test.argument);
        EXPECT_EQ(args[3], "2");
    }
    // a name typed so names the code page 932 text of a file, and the UTF-8 text of another
    std::string typed = cli::argumentsOf(L"tessivane.exe \u6cd5\u7dda").front();
    EXPECT_TRUE(engine::namesText(typed, "\x96\x40\x90\xFC"));
    EXPECT_TRUE(engine::namesText(typed, "\xE6\xB3\x95\xE7\xB7\x9A"));
    EXPECT_FALSE(engine::namesText(typed, "\x96\x40"));
}

}  // namespace
