/*
 * Builds JSON text by appending to one string; no tree is kept in between. Values, keys and
 * opening brackets pass through beforeValue first, which writes the comma that is due, going by a
 * stack with one flag per open object or array. The caller keeps the order: calls nest as the JSON
 * does, a key comes before each member's value, and each begin has its end.
 */
#include "json.h"

#include <cmath>
#include <cstdio>

#include "display_text.h"

namespace cli {

// The key has already taken the comma of its member, so a value right after it takes none.
// Otherwise all but the first entry of the innermost container get one: for [1,2] the first value
// finds false and sets it, the second finds true and writes the comma. Outside any container the
// stack is empty and nothing is written.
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
    // A container must be open here, as pop_back on an empty vector is undefined.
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

void JsonWriter::value(double number)
{
    beforeValue();
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    // Nine significant digits bring any float back exactly. The longest such text, like
    // -1.23456789e-308, has 16 characters and fits.
    char text[32];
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

// Names in object files need not be UTF-8: what is not is decoded from code page 932, so that the
// report is always valid Unicode.
void JsonWriter::writeString(std::string_view bytes)
{
    std::string text = decodeText(bytes).utf8;
    out_ += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (c == '\n') {
            out_ += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out_ += escape;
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
    // Text that was UTF-8 already stands alone; the hex member follows only where decoding changed
    // how the bytes are written.
    if (!decodeText(bytes).decoded) return;
    key(std::string(name) + "Bytes");
    value(hexBytes(bytes));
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
    key(std::string(name) + "Bytes");
    beginArray();
    // Both arrays have one entry per text, so the hex at a position belongs to the text at the
    // same position.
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
    beforeValue();
    out_.append(json);
}

}  // namespace cli
