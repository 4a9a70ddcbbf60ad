// The one JSON writer of the program: the report of run, info and list, and the data of the view
// page. Objects, arrays, texts, integers, reals and booleans, written compactly on one line; the
// separators follow from what is open, so a caller never writes a comma.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modeller {

class JsonWriter {
public:
    // Where the JSON goes decides how its strings are escaped.
    enum class Place {
        Document,    // a document of its own: a new line as \n, other controls as \u00XX
        PageScript,  // inside an HTML script element: every control and '<' as \u00XX, so that
                     // no text of the object can end the element
    };

    explicit JsonWriter(Place place = Place::Document) : place_(place) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // the name of the next member of the open object
    void key(std::string_view name);
    // texts are bytes from a file: what is not UTF-8 is decoded from code page 932 (file_text.h),
    // so that the JSON is always valid Unicode
    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(int64_t number);
    void value(uint64_t number);
    void value(bool flag);
    void value(double number);  // what JSON cannot hold (NaN, infinities) is written as null
    void null();
    // the text, or null where it is empty: a member that has no text
    void valueOrNull(std::string_view text);
    // a member holding a text from a file: decoded as value() decodes it and, when it was not
    // UTF-8, its original bytes in hex beside it as NAMEBytes
    void text(std::string_view name, std::string_view bytes);
    // a name of the file (a layer's, a map's, a surface's, a tag's) as text() writes it, and when its
    // bytes are in code page 932, NAMEEncoding "cp932" beside it
    void name(std::string_view name, std::string_view bytes);
    // likewise an array of such texts, with NAMEBytes holding the hex of each decoded one (null
    // for the others) when any was decoded
    void texts(std::string_view name, const std::vector<std::string> &bytes);
    // a value that is JSON already, such as the report of a child process
    void raw(std::string_view json);

    const std::string &text() const { return out_; }

private:
    void beforeValue();
    void writeString(std::string_view bytes);

    Place place_;
    std::string out_;
    std::vector<bool> hasMembers_;  // per open object or array
    bool afterKey_ = false;
};

// The bytes as lower-case hex pairs, as JSON gives the original of a decoded text.
std::string hexBytes(std::string_view bytes);

}  // namespace modeller
