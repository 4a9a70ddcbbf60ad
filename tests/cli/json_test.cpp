// The JSON writer of the reports.
#include <gtest/gtest.h>

#include "cli/json.h"

namespace {

// The calls never ask for a comma or a colon. The writer works them out from what it has open: a
// comma before the second key of an object and before each later array element, none before a
// first one. An object closed inside an array counts as an element, so "two" gets a comma after
// it.
TEST(Json, NestingAndSeparators)
{
    cli::JsonWriter json;
    json.beginObject();
    json.key("steps");
    json.beginArray();
    json.beginObject();
    json.key("result");
    json.value(int64_t(-3));
    json.key("ok");
    json.value(false);
    json.endObject();
    json.value("two");
    json.null();
    json.beginArray();
    json.endArray();
    json.endArray();
    json.key("empty");
    json.beginObject();
    json.endObject();
    json.endObject();
    EXPECT_EQ(json.text(), R"({"steps":[{"result":-3,"ok":false},"two",null,[]],"empty":{}})");
}

TEST(Json, TextsAreEscaped)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"Edge Weight", R"("Edge Weight")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"two\nlines\ttab", R"("two\nlines\u0009tab")"},
        {std::string("nul\0", 4), R"("nul\u0000")"},
        {"caf\xC3\xA9 \xE6\xB3\x95", "\"caf\xC3\xA9 \xE6\xB3\x95\""},  // UTF-8 passes through
        {"\x82\xA0 end\xC3", R"("\u0082\u00a0 end\u00c3")"},           // other bytes are escaped
        // overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either
        {"\xE0\x80\x81", R"("\u00e0\u0080\u0081")"},
        {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
        {"\xF0\x8F\xBF\xBF", R"("\u00f0\u008f\u00bf\u00bf")"},
        {"\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        {"\xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",       // the edges that are
         "\"\xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\""},  // valid pass through
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.written);
        // A new writer for each row, so that its text is just the one quoted string.
        cli::JsonWriter json;
        json.value(test.text);
        EXPECT_EQ(json.text(), test.written);
    }
}

}  // namespace
