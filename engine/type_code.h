// Type codes of tags, maps and polygons as info shows them: the four bytes without the spaces that
// pad a shorter code ("RGB " is RGB), so that a script finds a map by the name it knows.
#pragma once

#include <string>
#include <string_view>

#include "modeller/io/json_writer.h"
#include "modeller/scene/scene.h"

namespace engine {

// The code without its padding, escaped as names are.
std::string typeCodeText(LWID type);

// "type" without padding, and "typeRaw" with the four bytes where they differ from it.
void typeCodeJson(modeller::JsonWriter &json, LWID type);

// The code a text names: one to four printable letters, a shorter one padded with spaces ("RGB"
// and "RGB " are both RGB). False for anything else.
bool parseTypeCode(std::string_view text, LWID &type);

// Whether the text names the code, with or without its padding.
bool namesTypeCode(const std::string &text, LWID type);

}  // namespace engine
