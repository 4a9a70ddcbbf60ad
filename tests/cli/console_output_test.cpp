// Text for a Windows console leaves in whole UTF-8 characters, however the program's writes cut it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/console_output.h"

namespace {

TEST(ConsoleOutput, EveryPieceHandedOnIsWholeCharacters)
{
    std::vector<std::string> pieces;
    cli::WholeCharacterBuffer buffer([&](std::string_view text) {
        pieces.emplace_back(text);
        return true;
    });
    std::ostream stream(&buffer);
    // "グリッド" and "🙂" byte by byte, a flush after each
    const std::string text = "layer1 \"\xE3\x82\xB0\xE3\x83\xAA\xE3\x83\x83\xE3\x83\x89\" \xF0\x9F\x99\x82\n";
    for (char byte : text)
        stream.put(byte).flush();
    std::string joined;
    for (const std::string &piece : pieces) {
        unsigned char last = static_cast<unsigned char>(piece.back());
        EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << "a piece ends inside a character";
        EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << "a piece starts inside a character";
        joined += piece;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(pieces.size(), 11u + 4 + 1);  // each ASCII byte, each kana, the emoji
}

TEST(ConsoleOutput, AFailedConsoleWriteFailsTheStream)
{
    cli::WholeCharacterBuffer buffer([](std::string_view) { return false; });
    std::ostream stream(&buffer);
    stream << "text" << std::flush;
    EXPECT_TRUE(stream.bad());
}

}  // namespace
