// Values by element: the same answers whether few elements hold them (a hash) or many (arrays),
// across the change from one form to the other.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "modeller/scene/element_values.h"

namespace {

using modeller::ElementValues;

TEST(ElementValues, HoldTheSameValuesSparseAndDense)
{
    const uint32_t elements = 1000;
    struct Case {
        uint32_t step;  // every step-th element gets a value
        bool dense;
    } cases[] = {{500, false}, {9, false}, {8, true}, {1, true}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.step);
        ElementValues<float> values(2);
        std::map<uint32_t, std::vector<float>> expected;
        for (uint32_t element = elements; element-- > 0;)
            if (element % test.step == 0) {
                float value[2] = {float(element), -float(element)};
                values.set(element, value, elements);
                expected[element] = {value[0], value[1]};
            }
        // one replaced, one removed, one removed that was never there
        float replaced[2] = {7, 7};
        values.set(0, replaced, elements);
        expected[0] = {7, 7};
        values.remove(test.step);
        expected.erase(test.step);
        values.remove(1);
        expected.erase(1);

        EXPECT_EQ(values.isDense(), test.dense);
        EXPECT_EQ(values.count(), expected.size());
        for (uint32_t element = 0; element < elements + 10; ++element) {
            const float *found = values.find(element);
            auto want = expected.find(element);
            ASSERT_EQ(found != nullptr, want != expected.end()) << element;
            if (found) {
                EXPECT_EQ(std::vector<float>(found, found + 2), want->second);
            }
        }
        std::vector<uint32_t> visited;
        values.forEach([&](uint32_t element, const float *value) {
            visited.push_back(element);
            EXPECT_EQ(std::vector<float>(value, value + 2), expected[element]);
        });
        std::vector<uint32_t> keys;
        for (const auto &[element, value] : expected)
            keys.push_back(element);
        EXPECT_EQ(visited, keys);  // ascending
    }
}

TEST(ElementValues, EmptiedValuesGiveBackTheirArrays)
{
    ElementValues<uint32_t> values(1);
    for (uint32_t element = 0; element < 100; ++element)
        values.set(element, &element, 100);
    ASSERT_TRUE(values.isDense());
    for (uint32_t element = 0; element < 100; ++element)
        values.remove(element);
    EXPECT_EQ(values.count(), 0u);
    EXPECT_FALSE(values.isDense());
    EXPECT_EQ(values.find(5), nullptr);
}

}  // namespace

// Written from the first element on, values turn dense at once and grow with what is written; one
// far element makes them sparse again rather than stretch the arrays to it.
TEST(ElementValues, FollowTheReachOfWhatIsWritten)
{
    const uint32_t elements = 1u << 20;
    ElementValues<uint32_t> values(1);
    for (uint32_t element = 0; element < 100; ++element)
        values.set(element, &element, elements);
    EXPECT_TRUE(values.isDense());
    EXPECT_LT(values.size(), 1024u);
    const uint32_t far = elements - 1;
    values.set(far, &far, elements);
    EXPECT_FALSE(values.isDense());
    EXPECT_EQ(values.count(), 101u);
    for (uint32_t element : {0u, 57u, 99u, far}) {
        ASSERT_NE(values.find(element), nullptr) << element;
        EXPECT_EQ(*values.find(element), element);
    }
    EXPECT_EQ(values.find(100), nullptr);
}

// A map of dimension 0 only marks elements: a marked one is found, sparse or dense.
TEST(ElementValues, WidthZeroMarksAreFound)
{
    for (uint32_t marks : {3u, 500u}) {
        SCOPED_TRACE(marks);
        ElementValues<float> values(0);
        for (uint32_t element = 0; element < marks; ++element)
            values.set(element, nullptr, 1000);
        EXPECT_EQ(values.isDense(), marks > 100);
        EXPECT_NE(values.find(0), nullptr);
        EXPECT_NE(values.find(marks - 1), nullptr);
        EXPECT_EQ(values.find(marks), nullptr);
        size_t visited = 0;
        values.forEach([&](uint32_t, const float *value) { visited += value != nullptr; });
        EXPECT_EQ(visited, marks);
    }
}
