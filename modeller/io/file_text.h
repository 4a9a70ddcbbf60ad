// The names and tags of an object file as text. They are bytes: valid UTF-8 is taken as it is,
// anything else is decoded from code page 932, the module's platform code page. The report, JSON
// and the view page all show them so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace modeller {

struct DecodedText {
    std::string utf8;      // always valid UTF-8; a byte that code page 932 cannot read becomes U+FFFD
    bool decoded = false;  // the bytes were not UTF-8 and were decoded from code page 932
};

DecodedText decodeText(std::string_view bytes);

// The code page 932 bytes of a UTF-8 text, as a file whose names are in that code page spells
// it; false when the text holds a character the code page lacks (nothing is replaced by a look-alike).
bool encodeCp932(std::string_view utf8, std::string &bytes);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isUtf8(std::string_view bytes);

// A code point as UTF-8, appended.
void appendUtf8(std::string &out, uint32_t code);
// The code point of the valid UTF-8 sequence at text[at] (as decodeText gives), and its length.
uint32_t codePointAt(std::string_view text, size_t at, size_t &length);

}  // namespace modeller
