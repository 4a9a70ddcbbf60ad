#include "display_text.h"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

// The bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) that
// starts at text[at] in UTF-8, or 0: each can reorder what a terminal shows after it, so that a
// name reads as something it is not.
uint32_t bidiControlAt(std::string_view text, size_t at)
{
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    if (byte(0) == 0xD8 && byte(1) == 0x9C) return 0x061C;
    if (byte(0) != 0xE2) return 0;
    uint32_t code = 0x2000 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    bool control = (byte(1) == 0x80 && (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE))) ||
                   (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9);
    return control ? code : 0;
}

}  // namespace

std::string displayText(std::string_view bytes)
{
    std::string text = decodeText(bytes).utf8, shown;
    for (size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (uint32_t bidi = bidiControlAt(text, i)) {
            char escape[16];  // room for any unsigned the format may be handed
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(bidi));
            shown += escape;
            i += bidi < 0x800 ? 2 : 3;
            continue;
        }
        // C1 controls are U+0080 to U+009F: C2 80 to C2 9F in UTF-8
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u{%02X}", static_cast<unsigned char>(text[i + 1]));
            shown += escape;
            i += 2;
            continue;
        }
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

std::string nameText(std::string_view bytes)
{
    return "\"" + displayText(bytes) + "\"" + (decodeText(bytes).decoded ? " (code page 932)" : "");
}

bool namesText(std::string_view typed, std::string_view bytes)
{
    return typed == bytes || decodeText(typed).utf8 == decodeText(bytes).utf8;
}

std::string numberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace engine
