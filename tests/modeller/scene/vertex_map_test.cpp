// A map's values for points off their polygons' corners: the same values, by polygon and then
// point, whether set one at a time or in a batch in any order, the last of a point and polygon
// given twice holding, and a batch merged into the values held.
#include <gtest/gtest.h>

#include <vector>

#include "modeller/scene/scene.h"

namespace {

using namespace modeller;

struct Given {
    uint32_t point, polygon;
    float value;
};

TEST(VMapOffCorner, ValuesByPolygonThenPointHoweverGiven)
{
    struct Case {
        const char *name;
        std::vector<Given> oneByOne, batch;  // set in this order, one at a time and then as a batch
        std::vector<Given> expected;         // by polygon, then point
    };
    const Case cases[] = {
        {"one at a time, out of order and one twice",
         {{3, 2, 1}, {0, 1, 2}, {3, 0, 3}, {0, 1, 4}},
         {},
         {{3, 0, 3}, {0, 1, 4}, {3, 2, 1}}},
        {"a batch in order", {}, {{1, 0, 1}, {3, 0, 2}, {0, 2, 3}}, {{1, 0, 1}, {3, 0, 2}, {0, 2, 3}}},
        {"a batch in reverse, one twice",
         {},
         {{0, 2, 1}, {3, 0, 2}, {1, 0, 3}, {0, 2, 4}},
         {{1, 0, 3}, {3, 0, 2}, {0, 2, 4}}},
        {"a batch between, over and after the values held",
         {{2, 0, 1}, {0, 2, 2}},
         {{3, 2, 5}, {1, 0, 6}, {0, 2, 7}, {3, 1, 8}},
         {{1, 0, 6}, {2, 0, 1}, {3, 1, 8}, {0, 2, 7}, {3, 2, 5}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // polygons 0, 1, 2 each of one corner, on the point of their number; point 3 on none
        Scene scene;
        const uint32_t object = scene.addObject("off.lwo");
        const uint32_t layer = scene.addLayer(object, 0);
        for (uint32_t point = 0; point < 4; ++point)
            scene.addPoint(object, layer, {float(point), 0, 0});
        for (uint32_t polygon = 0; polygon < 3; ++polygon) {
            const PointIndex corner{polygon};
            scene.addPolygon(object, layer, LWID_('F', 'A', 'C', 'E'), {&corner, 1});
        }
        VMap &map = scene.addVMap(object, LWID_('W', 'G', 'H', 'T'), "off", 1);
        for (const Given &given : test.oneByOne)
            map.setCornerValue(scene, PointIndex{given.point}, PolygonIndex{given.polygon}, &given.value);
        VMap::OffCornerBatch batch;
        for (const Given &given : test.batch)
            batch.add(PointIndex{given.point}, PolygonIndex{given.polygon}, &given.value, 1);
        map.setOffCornerValues(batch);
        EXPECT_TRUE(batch.keys.empty());

        ASSERT_EQ(map.offCornerValueCount(), test.expected.size());
        EXPECT_EQ(map.cornerValueCount(), test.expected.size());
        for (size_t i = 0; i < test.expected.size(); ++i) {
            const Given &expected = test.expected[i];
            const VMap::OffCornerValue held = map.offCornerValue(i);
            EXPECT_EQ(held.point, PointIndex{expected.point}) << i;
            EXPECT_EQ(held.polygon, PolygonIndex{expected.polygon}) << i;
            EXPECT_EQ(held.value[0], expected.value) << i;
            const float *found = map.cornerValue(scene, PointIndex{expected.point}, PolygonIndex{expected.polygon});
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found[0], expected.value) << i;
        }
        // a point and polygon that hold none have none
        EXPECT_EQ(map.cornerValue(scene, PointIndex{2}, PolygonIndex{1}), nullptr);
    }
}

}  // namespace
