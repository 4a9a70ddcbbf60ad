// The seam of object files: bytes that no format of the table recognises are refused by the first,
// LWO2, whose message tells what they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modeller/formats/object_formats.h"

namespace {

using namespace modeller;

std::vector<uint8_t> bytesOf(const std::string &text)
{
    return {text.begin(), text.end()};
}

TEST(ObjectFormats, BytesOfNoFormatAreToldByTheFirst)
{
    ASSERT_STREQ(objectFormats()[0].name, "LWO2");
    struct Case {
        std::string bytes;
        const char *message;
    } cases[] = {
        {std::string("FORM\0\0\0\4LWO3", 12), "in.lwo: offset 8: not LWO2: an LWO3 file (the newer object format)"},
        {std::string("FORM\0\0\0\4LWOB", 12), "in.lwo: offset 8: not LWO2: an LWOB file (the older object format)"},
        {std::string("FORM\0\0\0\4ILBM", 12), "in.lwo: offset 8: not LWO2: a FORM of type ILBM"},
        {"not an object at all", "in.lwo: offset 0: not LWO2: no IFF FORM header"},
        {"", "in.lwo: offset 0: file ends inside the FORM header"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.message);
        const std::vector<uint8_t> bytes = bytesOf(test.bytes);
        for (const ObjectFormat &format : objectFormats())
            EXPECT_FALSE(format.recognises(bytes));
        Scene scene;
        uint32_t object = 0;
        ObjectFileError error;
        EXPECT_FALSE(readObject(scene, bytes, "in.lwo", object, error));
        EXPECT_EQ(error.message(), test.message);
        EXPECT_EQ(scene.objectCount(), 0u);
    }
}

// An object is written by the format that read it, and read back by the one its bytes tell.
TEST(ObjectFormats, WhatIsWrittenIsReadBackByTheFormatThatWroteIt)
{
    Scene scene;
    uint32_t built = scene.addObject("built.lwo");
    scene.addPoint(built, scene.addLayer(built, 0), {1, 2, 3});
    std::vector<uint8_t> once, twice;
    ObjectFileError error;
    ASSERT_TRUE(writeObject(scene, built, once, error)) << error.message();
    EXPECT_TRUE(objectFormats()[0].recognises(once));
    uint32_t read = 0;
    ASSERT_TRUE(readObject(scene, once, "once.lwo", read, error)) << error.message();
    EXPECT_STREQ(scene.object(read).keptByFormat->format(), "LWO2");
    ASSERT_TRUE(writeObject(scene, read, twice, error)) << error.message();
    EXPECT_EQ(once, twice);
}

}  // namespace
