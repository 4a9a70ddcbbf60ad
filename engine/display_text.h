// Texts from object files as the program shows them: decoded as modeller/io/file_text.h says, and on
// a terminal with control characters escaped so that a name cannot move the cursor, set the title
// or fake a line of the report.
#pragma once

#include <string>
#include <string_view>

#include "modeller/io/file_text.h"
#include "modeller/io/json_writer.h"

namespace engine {

using modeller::DecodedText;
using modeller::decodeText;
using modeller::encodeCp932;
using modeller::hexBytes;  // the original bytes of a decoded text, as JSON gives them
using modeller::isUtf8;

// The decoded text with every control character (C0, DEL, C1) written as an escape: \n, \t, \r,
// \e, \xHH for the other C0 and DEL, \u{HH} for C1; and the bidirectional controls (such as the
// right-to-left override) as \u{HHHH}. Every message of the program is shown through it.
std::string displayText(std::string_view bytes);

// A name of the file in quotes, as the report and info show it, with " (code page 932)" after it
// when its bytes are in that code page rather than UTF-8.
std::string nameText(std::string_view bytes);

// A value as the report writes it: the shortest of fixed and exponent forms (%g).
std::string numberText(float value);

// Whether a typed text names the file's bytes: the same bytes, or the same text with each in
// UTF-8 or code page 932.
bool namesText(std::string_view typed, std::string_view bytes);

}  // namespace engine
