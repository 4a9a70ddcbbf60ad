// The JSON writer of the reports and of the view page's data.
#include <gtest/gtest.h>

#include "modeller/io/json_writer.h"

namespace {

TEST(Json, NestingAndSeparators)
{
    modeller::JsonWriter json;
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
        // what is not UTF-8 (overlong forms, surrogates and code points past U+10FFFF are not
        // either) is decoded from code page 932
        {"\x82\xA0 end\xC3", "\"\u3042 end\uFF83\""},
        {"\xE0\x80", "\"\u70D9\""},
        {"\xED\xA0", "\"\u605D\""},
        {"\xF0\x8F\xBF\xBF", "\"\uE04E\uFF7F\uFF7F\""},
        {"\xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",       // the edges that are
         "\"\xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\""},  // valid pass through
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.written);
        modeller::JsonWriter json;
        json.value(test.text);
        EXPECT_EQ(json.text(), test.written);
    }
}

// Inside the page's script element every control is an escape, and so is '<', so that no text
// of the object can end the element.
TEST(Json, PageTextsCannotEndTheirScriptElement)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"a</script><b>", R"("a\u003c/script>\u003cb>")"},
        {"two\nlines\ttab", R"("two\u000alines\u0009tab")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"\x82\xA0", "\"\u3042\""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.written);
        modeller::JsonWriter json(modeller::JsonWriter::Place::PageScript);
        json.value(test.text);
        EXPECT_EQ(json.text(), test.written);
    }
}

}  // namespace
