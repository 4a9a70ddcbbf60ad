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
    void null();

    const std::string &text() const { return out_; }

private:
    void beforeValue();
    void writeString(std::string_view text);

    std::string out_;
    std::vector<bool> hasMembers_;  // per open object or array
    bool afterKey_ = false;
};

}  // namespace cli
