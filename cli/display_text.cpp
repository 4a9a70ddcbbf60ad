/*
 * Turns the bytes of names and tags into escaped text for a terminal or into hex, and compares
 * them with typed text. displayText and namesText rely on decodeText for bytes that are not UTF-8.
 */
#include "display_text.h"

#include <cstdio>

namespace cli {

std::string displayText(std::string_view bytes)
{
    std::string text = decodeText(bytes).utf8, shown;
    for (size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080 to U+009F: C2 80 to C2 9F in UTF-8
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u{%02X}", static_cast<unsigned char>(text[i + 1]));
            shown += escape;
            i += 2;
            continue;
        }
        // A multi-byte character passes here one byte at a time; of the bytes below 0x80, only
        // 0x20 to 0x7E pass unescaped.
        if (byte >= 0x20 && byte != 0x7F) {
            shown += static_cast<char>(byte);
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
        ++i;
    }
    return shown;
}

bool namesText(std::string_view typed, std::string_view bytes)
{
    if (typed == bytes) return true;
    DecodedText text = decodeText(bytes);
    // Without decoding, the text is the bytes already compared above, so only a decoded one can
    // still match.
    return text.decoded && text.utf8 == typed;
}

std::string hexBytes(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        // The cast keeps a byte such as 0x8F from becoming a negative index where char is signed;
        // it gives 8f.
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

}  // namespace cli
