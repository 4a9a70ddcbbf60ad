// A type code is named with or without the spaces that pad it, and by nothing else.
#include <gtest/gtest.h>

#include "engine/type_code.h"

namespace {

TEST(TypeCode, ATextNamesItsCodeWithOrWithoutPadding)
{
    struct Case {
        const char *text;
        bool parsed;
        LWID type;
    };
    const Case cases[] = {
        {"WGHT", true, lwid("WGHT")}, {"RGB", true, lwid("RGB ")},  {"RGB ", true, lwid("RGB ")},
        {"RG ", true, lwid("RG  ")},  {" RGB", true, lwid(" RGB")}, {"", false, 0},
        {"WGHTS", false, 0},          {"RG\tB", false, 0},          {"R\x7f", false, 0},
        {"\xc3\xa9", false, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        LWID type = 0;
        ASSERT_EQ(engine::parseTypeCode(test.text, type), test.parsed);
        if (test.parsed) {
            EXPECT_EQ(type, test.type);
            EXPECT_TRUE(engine::namesTypeCode(test.text, test.type));
        }
    }
    EXPECT_FALSE(engine::namesTypeCode("RGBA", lwid("RGB ")));
}

}  // namespace
