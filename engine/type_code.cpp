#include "type_code.h"

#include "display_text.h"

namespace engine {

namespace {

std::string unpadded(LWID type)
{
    std::string code = modeller::lwidText(type);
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

bool namesTypeCode(const std::string &text, LWID type)
{
    return text == unpadded(type) || text == modeller::lwidText(type);
}

}  // namespace engine
