// The module's calls into Windows itself: a current object's UTF-8 name turned into the ANSI code
// page that object file names use, the system's multibyte comparison, the desktop's size.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/platform.h"

namespace {

using tessivane::compareMultibyte;
using tessivane::convertUtf8ToAnsi;
using tessivane::desktopClientSize;

// A name in UTF-8 and the same name in one ANSI code page.
struct AnsiName {
    unsigned codePage;
    const char *utf8;
    const char *ansi;
};

const AnsiName ansiNames[] = {
    {932, "\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB", "\x83\x82\x83\x66\x83\x8B"},  // モデル
    // trail bytes 0x5C, the backslash, which a byte-wise reading would take for a separator
    {932, "\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.lwo", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67.lwo"},
    {932, "head_\xE9\xA0\xAD\xE9\x83\xA8", "head_\x93\xAA\x95\x94"},  // head_頭部
    {1252, "Caf\xC3\xA9 cr\xC3\xA8me", "Caf\xE9 cr\xE8me"},
    {1252, "Gr\xC3\xBC\xC3\x9F" "e.lwo", "Gr\xFC\xDF" "e.lwo"},
};

TEST(Platform, ConvertsNonAsciiNamesToTheAnsiCodePage)
{
    unsigned codePage = GetACP();
    int tried = 0;
    for (const AnsiName &name : ansiNames) {
        if (name.codePage != codePage) continue;
        SCOPED_TRACE(name.utf8);
        ++tried;
        char out[64];
        ASSERT_TRUE(convertUtf8ToAnsi(name.utf8, out, sizeof out));
        EXPECT_EQ(std::string(out), name.ansi);
        EXPECT_EQ(compareMultibyte(out, name.ansi), 0);
    }
    if (tried == 0) GTEST_SKIP() << "no names for the ANSI code page " << codePage;
}

TEST(Platform, PlainNamesConvertUnchanged)
{
    char out[32];
    ASSERT_TRUE(convertUtf8ToAnsi("Body_01.lwo", out, sizeof out));
    EXPECT_STREQ(out, "Body_01.lwo");
}

TEST(Platform, RefusesNamesThatDoNotFit)
{
    // the conversion goes through 520 UTF-16 units, terminator included
    std::string longest(519, 'n');
    std::string tooLong(520, 'n');
    std::vector<char> wide(1024, 'x');
    EXPECT_TRUE(convertUtf8ToAnsi(longest.c_str(), wide.data(), wide.size()));
    EXPECT_EQ(std::string(wide.data()), longest);
    EXPECT_FALSE(convertUtf8ToAnsi(tooLong.c_str(), wide.data(), wide.size()));
    EXPECT_STREQ(wide.data(), "");

    // an output one byte short ends empty, never unterminated
    char small[11];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(convertUtf8ToAnsi("Body_01.lwo", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(convertUtf8ToAnsi("Body_01.lwo", small, 0));
}

// In code page 932 the comparison goes by characters, not bytes: a double-byte character (lead
// byte 0x81 to 0x9F or 0xE0 to 0xFC) is one unit and sorts after every single-byte one, half-width
// katakana too.
TEST(Platform, ComparesByTheSystemsMultibyteRules)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    const Case everywhere[] = {
        {"Body", "Body", 0}, {"Body", "Bodz", -1}, {"Body_2", "Body", 1}, {"", "a", -1},
    };
    for (const Case &c : everywhere) {
        SCOPED_TRACE(std::string(c.a) + " : " + c.b);
        int result = compareMultibyte(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
    if (GetACP() != 932) GTEST_SKIP() << "the double-byte order needs code page 932, not " << GetACP();
    const Case doubleByte[] = {
        {"\x81\x40", "\xB1", 1},  // ideographic space against half-width ア, which strcmp orders the other way
        {"\x83\x82\x83\x66", "\x83\x82\x83\x66\x83\x8B", -1},
        {"\x95\x5C", "\x95\x5C", 0},
    };
    for (const Case &c : doubleByte) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.a)) + " : " + testing::PrintToString(std::string(c.b)));
        int result = compareMultibyte(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

// Panels are centred on the desktop; its size must be the screen's, whatever the display.
TEST(Platform, DesktopClientSizeIsTheScreens)
{
    int width = 0;
    int height = 0;
    ASSERT_TRUE(desktopClientSize(nullptr, &width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
