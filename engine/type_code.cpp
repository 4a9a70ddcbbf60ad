/*
 * Converts between the packed four-byte code and its text, dropping trailing spaces on the way out
 * and adding them on the way in.
 */
#include "type_code.h"

#include "display_text.h"

namespace engine {

namespace {

std::string unpadded(LWID type)
{
    std::string code = modeller::lwidText(type);
    // One character always stays, so a code of four spaces becomes a single space.
    while (code.size() > 1 && code.back() == ' ')
        code.pop_back();
    return code;
}

}  // namespace

std::string typeCodeText(LWID type)
{
    return displayText(unpadded(type));
}

void typeCodeJson(modeller::JsonWriter &json, LWID type)
{
    std::string code = unpadded(type), raw = modeller::lwidText(type);
    json.text("type", code);
    if (code != raw) json.text("typeRaw", raw);
}

// The letters are packed into type as they are checked, so type counts only when true is returned:
// "RGB" gives 0x52474220.
bool parseTypeCode(std::string_view text, LWID &type)
{
    if (text.empty() || text.size() > 4) return false;
    type = 0;
    for (size_t i = 0; i < 4; ++i) {
        char letter = i < text.size() ? text[i] : ' ';
        if (letter < ' ' || letter > '~') return false;
        type = type << 8 | uint8_t(letter);
    }
    return true;
}

bool namesTypeCode(const std::string &text, LWID type)
{
    LWID named = 0;
    return parseTypeCode(text, named) && named == type;
}

}  // namespace engine
