// A small JSON writer for the program's reports: objects, arrays, texts, integers and booleans,
// written compactly on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // the name of the next member of the open object
    void key(std::string_view name);
    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(int64_t number);
    void value(bool flag);
    void value(double number);  // what JSON cannot hold (NaN, infinities) is written as null
    void null();
    // a member holding a text from a file: decoded as the report shows it and, when it was not
    // UTF-8, its original bytes in hex beside it as NAMEBytes
    void text(std::string_view name, std::string_view bytes);
    // likewise an array of such texts, with NAMEBytes holding the hex of each decoded one (null
    // for the others) when any was decoded
    void texts(std::string_view name, const std::vector<std::string> &bytes);
    // a value that is JSON already, such as the report of a child process
    void raw(std::string_view json);

    const std::string &text() const { return out_; }

private:
    void beforeValue();
    void writeString(std::string_view text);

    std::string out_;
    std::vector<bool> hasMembers_;  // per open object or array
    bool afterKey_ = false;
};

}  // namespace cli
