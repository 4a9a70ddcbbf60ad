// Which format an object is written in: the one whose data it keeps, or the first of the table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modeller/fileformat/object_format.h"

namespace {

using namespace modeller;

struct KeptByName : KeptByFormat {
    std::string name;
    explicit KeptByName(std::string keeper) : name(std::move(keeper)) {}
    const char *format() const override { return name.c_str(); }
};

TEST(ObjectFormat, AnObjectIsWrittenInTheFormatWhoseDataItKeeps)
{
    const ObjectFormat formats[] = {{"FIRST", nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr},
                                    {"SECOND", nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr}};
    struct Case {
        const char *keeper;  // null for an object built in code
        const char *format;
    } cases[] = {{nullptr, "FIRST"}, {"SECOND", "SECOND"}, {"FIRST", "FIRST"}, {"NONE OF THEM", "FIRST"}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.keeper ? test.keeper : "built in code");
        Scene scene;
        Object &object = scene.object(scene.addObject("object.lwo"));
        if (test.keeper) object.keptByFormat = std::make_unique<KeptByName>(test.keeper);
        EXPECT_STREQ(formatOf(formats, object).name, test.format);
    }
}

}  // namespace
