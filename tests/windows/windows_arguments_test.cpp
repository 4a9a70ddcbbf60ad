// The program's arguments on Windows: in the system code page when it holds them, in UTF-8 when
// it does not, never mapped to look-alikes.
#include <gtest/gtest.h>
#include <windows.h>

#include "cli/display_text.h"
#include "cli/windows_arguments.h"

namespace {

TEST(WindowsArguments, SystemCodePageWhereItHoldsTheTextUtf8Elsewhere)
{
    if (GetACP() != 932) GTEST_SKIP() << "the tests run in code page 932; this system's is " << GetACP();
    struct Case {
        std::wstring given;
        std::string argument;
    };
    const Case cases[] = {
        {L"tile.lwo", "tile.lwo"},
        {L"\u6cd5\u7dda", "\x96\x40\x90\xFC"},      // 法線, as a Japanese system spells it
        {L"caf\u00e9", "caf\xC3\xA9"},              // é is not in code page 932: UTF-8, not "cafe"
        {L"\u6cd5\u00e9", "\xE6\xB3\x95\xC3\xA9"},  // one character it lacks makes all of it UTF-8
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(cli::hexBytes(test.argument));
        EXPECT_EQ(cli::narrowArgument(test.given), test.argument);
        // handed on to a child process, the argument arrives as the same bytes
        EXPECT_EQ(cli::narrowArgument(cli::wideArgument(test.argument)), test.argument);
    }
    // either way the argument names the code page 932 text of a file
    EXPECT_TRUE(cli::namesText(cli::narrowArgument(L"\u6cd5\u7dda"), "\x96\x40\x90\xFC"));
}

}  // namespace
