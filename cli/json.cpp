#include "json.h"

#include <cstdio>

namespace cli {

namespace {

// The length of the UTF-8 sequence that starts at text[at], or 0 when the bytes there are not one.
size_t utf8Length(std::string_view text, size_t at)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    // overlong forms, surrogates and code points past U+10FFFF are not UTF-8: parsers refuse them
    unsigned char second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

}  // namespace

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMembers_.empty()) {
        if (hasMembers_.back()) out_ += ',';
        hasMembers_.back() = true;
    }
}

void JsonWriter::beginObject()
{
    beforeValue();
    out_ += '{';
    hasMembers_.push_back(false);
}

void JsonWriter::endObject()
{
    out_ += '}';
    hasMembers_.pop_back();
}

void JsonWriter::beginArray()
{
    beforeValue();
    out_ += '[';
    hasMembers_.push_back(false);
}

void JsonWriter::endArray()
{
    out_ += ']';
    hasMembers_.pop_back();
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    writeString(name);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text)
{
    beforeValue();
    writeString(text);
}

void JsonWriter::value(int64_t number)
{
    beforeValue();
    out_ += std::to_string(number);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

// Names in object files need not be UTF-8: a byte that does not start a valid sequence is written
// as the character of that number, so that the report always parses.
void JsonWriter::writeString(std::string_view text)
{
    out_ += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = utf8Length(text, i);
        if (length > 1) {
            out_.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(c);
        } else if (c == '\n') {
            out_ += "\\n";
        } else if (length == 0 || c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out_ += escape;
        } else {
            out_ += static_cast<char>(c);
        }
        ++i;
    }
    out_ += '"';
}

}  // namespace cli
