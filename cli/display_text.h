// Texts from object files as the program shows them. A file's names and tags are bytes: valid
// UTF-8 is taken as it is, anything else is decoded from code page 932, the module's platform code
// page. On a terminal, control characters are escaped so that a name cannot move the cursor, set
// the title or fake a line of the report.
#pragma once

#include <string>
#include <string_view>

namespace cli {

struct DecodedText {
    std::string utf8;      // always valid UTF-8; a byte that code page 932 cannot read becomes U+FFFD
    bool decoded = false;  // the bytes were not UTF-8 and were decoded from code page 932
};

DecodedText decodeText(std::string_view bytes);

// The decoded text with every control character (C0, DEL, C1) written as an escape: \n, \t, \r,
// \e, \xHH for the other C0 and DEL, \u{HH} for C1; and the bidirectional controls (such as the
// right-to-left override) as \u{HHHH}. Every message of the program is shown through it.
std::string displayText(std::string_view bytes);

// Whether a text typed in UTF-8 names the file's bytes: the same bytes, or bytes that decode to it.
bool namesText(std::string_view typed, std::string_view bytes);

// The bytes as lower-case hex pairs, as JSON gives the original of a decoded text.
std::string hexBytes(std::string_view bytes);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isUtf8(std::string_view bytes);

}  // namespace cli
