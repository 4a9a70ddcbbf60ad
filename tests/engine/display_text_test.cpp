// Texts from files as the program shows them: UTF-8 as it is, code page 932 decoded, control
// characters escaped, and typed UTF-8 naming code page 932 bytes.
#include <gtest/gtest.h>

#include "engine/display_text.h"

namespace {

const std::string kNormalsCp932 = "\x96\x40\x90\xFC";  // 法線 in code page 932

TEST(DisplayText, DecodesWhatIsNotUtf8AndEscapesControls)
{
    struct Case {
        std::string bytes;
        std::string decoded;
        bool wasDecoded;
        std::string shown;
    };
    const Case cases[] = {
        {"Normals", "Normals", false, "Normals"},
        {"法線", "法線", false, "法線"},
        {kNormalsCp932, "法線", true, "法線"},
        {"\xB1\xB2", "ｱｲ", true, "ｱｲ"},  // half-width katakana are one byte each
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true,
         "a\xEF\xBF\xBD"
         "b"},                                           // a byte the code page lacks
        {"\x96", "\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},  // a lead byte at the end
        {"\x1B]0;owned\x07", "\x1B]0;owned\x07", false, "\\e]0;owned\\x07"},
        {"\x1B[2J", "\x1B[2J", false, "\\e[2J"},
        {"one\ntwo\r\t", "one\ntwo\r\t", false, "one\\ntwo\\r\\t"},
        {"del\x7F", "del\x7F", false, "del\\x7F"},
        {"csi\xC2\x9B"
         "2J",
         "csi\xC2\x9B"
         "2J",
         false, "csi\\u{9B}2J"},
        {kNormalsCp932 + "\x1B", "法線\x1B", true, "法線\\e"},
        // a bad sequence becomes U+FFFD and decoding goes on at its next byte
        {"\x9B\x32J\x1B", "\xEF\xBF\xBD" "2J\x1B", true, "\xEF\xBF\xBD" "2J\\e"},
        {"\x85\x81\x40", "\xEF\xBF\xBD" "\xE3\x80\x80", true, "\xEF\xBF\xBD" "\xE3\x80\x80"},
        // bidirectional controls cannot reorder the line
        {"evil\xE2\x80\xAEgnp.lwo", "evil\xE2\x80\xAEgnp.lwo", false, "evil\\u{202E}gnp.lwo"},
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", false,
         "\\u{2066}x\\u{2069}\\u{200F}\\u{061C}"},
        {"\xE2\x80\x94 \xE2\x81\xA0", "\xE2\x80\x94 \xE2\x81\xA0", false, "\xE2\x80\x94 \xE2\x81\xA0"},  // no control
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(engine::hexBytes(test.bytes));
        engine::DecodedText text = engine::decodeText(test.bytes);
        EXPECT_EQ(text.utf8, test.decoded);
        EXPECT_EQ(text.decoded, test.wasDecoded);
        EXPECT_TRUE(engine::isUtf8(text.utf8));
        EXPECT_EQ(engine::displayText(test.bytes), test.shown);
    }
}

TEST(DisplayText, TypedTextNamesTheFileBytesInEitherEncoding)
{
    struct Case {
        std::string typed, bytes;
        bool names;
    };
    const Case cases[] = {
        {"法線", kNormalsCp932, true}, {"法線", "法線", true},        {kNormalsCp932, kNormalsCp932, true},
        {"法", kNormalsCp932, false},  {"Normals", "normals", false}, {"", "", true},
        {kNormalsCp932, "法線", true},  // typed in code page 932 (a Japanese locale) for a name in UTF-8
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed + " / " + engine::hexBytes(test.bytes));
        EXPECT_EQ(engine::namesText(test.typed, test.bytes), test.names);
    }
    EXPECT_EQ(engine::hexBytes(kNormalsCp932), "964090fc");
}

}  // namespace
