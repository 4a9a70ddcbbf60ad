/*
 * Appends JSON to one string as the calls come, so nothing can be reordered later. Commas are
 * placed by beforeValue from a stack with one flag for each open object or array, and a key
 * suppresses the comma for its value. The caller must pair each begin with its end and, inside an
 * object, give a key before each value.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

#include "file_text.h"

namespace modeller {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

// Runs before each key and value. For {"a":1,"b":2} the key a finds the flag false and writes no
// comma, the value 1 only uses up afterKey_, and the key b finds the flag true and writes the
// comma.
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
    // Must come before the push, so that the comma is decided by the enclosing container.
    beforeValue();
    out_ += '{';
    hasMembers_.push_back(false);
}

void JsonWriter::endObject()
{
    out_ += '}';
    // Uncovers the flag of the enclosing container, which is already true; popping with nothing
    // open is undefined.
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

void JsonWriter::value(uint64_t number)
{
    beforeValue();
    out_ += std::to_string(number);
}

void JsonWriter::value(double number)
{
    beforeValue();
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    char text[32];
    // Nine significant digits bring any float back exactly, but not every double: a third becomes
    // 0.333333333.
    std::snprintf(text, sizeof text, "%.9g", number);
    out_ += text;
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

void JsonWriter::valueOrNull(std::string_view text)
{
    if (text.empty())
        null();
    else
        value(text);
}

void JsonWriter::writeString(std::string_view bytes)
{
    // In a page's script < is escaped too, so that a text holding </script> cannot end the script
    // element.
    const bool inPage = place_ == Place::PageScript;
    const std::string text = decodeText(bytes).utf8;
    out_ += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (c == '\n' && !inPage) {
            out_ += "\\n";
        } else if (byte < 0x20 || (c == '<' && inPage)) {
            out_ += "\\u00";
            out_ += kHexDigits[byte >> 4];
            out_ += kHexDigits[byte & 15];
        } else {
            out_ += c;
        }
    }
    out_ += '"';
}

void JsonWriter::text(std::string_view name, std::string_view bytes)
{
    key(name);
    value(bytes);
    // The original bytes are added only where decoding changed the text.
    if (!decodeText(bytes).decoded) return;
    key(std::string(name) + "Bytes");
    value(hexBytes(bytes));
}

void JsonWriter::name(std::string_view name, std::string_view bytes)
{
    text(name, bytes);
    if (!decodeText(bytes).decoded) return;
    key(std::string(name) + "Encoding");
    value("cp932");
}

void JsonWriter::texts(std::string_view name, const std::vector<std::string> &bytes)
{
    key(name);
    beginArray();
    bool anyDecoded = false;
    for (const std::string &text : bytes) {
        value(text);
        anyDecoded = anyDecoded || decodeText(text).decoded;
    }
    endArray();
    if (!anyDecoded) return;
    // Runs parallel to the first array, with null where the text was already UTF-8, so that
    // indices agree.
    key(std::string(name) + "Bytes");
    beginArray();
    for (const std::string &text : bytes) {
        if (decodeText(text).decoded)
            value(hexBytes(text));
        else
            null();
    }
    endArray();
}

void JsonWriter::raw(std::string_view json)
{
    // Only the separator is handled; the text goes in unchecked and must be one complete value.
    beforeValue();
    out_.append(json);
}

std::string hexBytes(std::string_view bytes)
{
    std::string hex;
    for (char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative and index before the table.
        hex += kHexDigits[static_cast<unsigned char>(c) >> 4];
        hex += kHexDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

}  // namespace modeller
