// Which format an object is written in: the one whose data it keeps, or the first of the table;
// and to an output whose name has another format's extension, that one.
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

// Rows that are only named: the choice looks at nothing else.
constexpr ObjectFormat namedFormat(const char *name, const char *extension)
{
    return {name, extension, nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr};
}

// An object read by `keeper` (built in code for null).
Object &objectKeptBy(Scene &scene, const char *keeper)
{
    Object &object = scene.object(scene.addObject("object.lwo"));
    if (keeper) object.keptByFormat = std::make_unique<KeptByName>(keeper);
    return object;
}

TEST(ObjectFormat, AnObjectIsWrittenInTheFormatWhoseDataItKeeps)
{
    const ObjectFormat formats[] = {namedFormat("FIRST", ".one"), namedFormat("SECOND", ".two")};
    struct Case {
        const char *keeper;
        const char *format;
    } cases[] = {{nullptr, "FIRST"}, {"SECOND", "SECOND"}, {"FIRST", "FIRST"}, {"NONE OF THEM", "FIRST"}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.keeper ? test.keeper : "built in code");
        Scene scene;
        EXPECT_STREQ(formatOf(formats, objectKeptBy(scene, test.keeper)).name, test.format);
    }
}

// Two formats may share an extension, as two versions of one format do: the object's own is
// written then.
TEST(ObjectFormat, AnOutputNamedWithAnotherFormatsExtensionIsWrittenInIt)
{
    const ObjectFormat formats[] = {namedFormat("OLD", ".lwo"), namedFormat("NEW", ".lwo"),
                                    namedFormat("SCENE", ".gltf")};
    struct Case {
        const char *keeper;
        const char *outputName;
        const char *format;
    } cases[] = {
        {nullptr, "out.lwo", "OLD"},    {"NEW", "out.lwo", "NEW"}, {"NEW", "out.gltf", "SCENE"},
        {nullptr, "OUT.GLTF", "SCENE"}, {"NEW", "out.obj", "NEW"}, {"NEW", "-", "NEW"},
        {nullptr, "", "OLD"},           {nullptr, "gltf", "OLD"},  {"SCENE", "out.lwo", "OLD"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::string(test.keeper ? test.keeper : "built in code") + " to " + test.outputName);
        Scene scene;
        EXPECT_STREQ(formatToWrite(formats, objectKeptBy(scene, test.keeper), test.outputName).name, test.format);
    }
}

}  // namespace
