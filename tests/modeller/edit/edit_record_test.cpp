// The edit's record of old values: undo puts every value back and the count tells what changed,
// whether the map's values were none, few (a hash) or many (arrays) before the edit, and when the
// edit moves them from one form to the other.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "modeller/edit/edit_record.h"

namespace {

using namespace modeller;

using Values = std::map<uint32_t, float>;

Values valuesOf(const VMap &map)
{
    Values values;
    map.points().forEach([&](uint32_t point, const float *value) { values[point] = *value; });
    return values;
}

TEST(EditRecord, UndoAndCountFollowEveryFormOfTheValues)
{
    const uint32_t points = 4096;
    struct Case {
        const char *name;
        uint32_t before;  // every (points / before)-th point has a value before the edit
        uint32_t far;     // a far point the edit also sets, 0 for none
    } cases[] = {
        {"none before", 0, 0},
        {"few before", 8, 0},
        {"many before", 4096, 0},
        {"many before, one far set that makes them sparse", 256, 1u << 20},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        uint32_t object = scene.addObject("record.lwo");
        uint32_t layer = scene.addLayer(object, 0);
        for (uint32_t i = 0; i < points; ++i)
            scene.addPoint(object, layer, {float(i), 0, 0});
        VMap &map = scene.addVMap(object, lwid("WGHT"), "W", 1);
        for (uint32_t i = 0; test.before && i < points; i += points / test.before) {
            float value = float(i);
            map.setPointValue(scene, PointIndex{i}, &value);
        }
        const Values before = valuesOf(map);

        // the edit: every third point set, every fifth removed, as the mesh edit notes them
        EditRecord record;
        auto write = [&](uint32_t point, const float *value) {
            record.noteValue(0, false, map.points(), point, std::max(scene.pointCount(), point + 1));
            if (value)
                map.points().set(point, value, std::max(scene.pointCount(), point + 1));
            else
                map.points().remove(point);
        };
        for (uint32_t i = 0; i < points; ++i) {
            float value = -float(i);
            if (i % 3 == 0) write(i, &value);
            if (i % 5 == 0) write(i, nullptr);
        }
        if (test.far) {
            float value = 1;
            write(test.far, &value);
        }
        const Values after = valuesOf(map);
        uint32_t set = 0, removed = 0;
        for (const auto &[point, value] : after)
            set += !before.count(point) || before.at(point) != value;
        for (const auto &[point, value] : before)
            removed += !after.count(point);

        std::vector<EditChange> changes;
        record.summarize(scene, object, false, changes);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].set, set);
        EXPECT_EQ(changes[0].removed, removed);

        record.undo(scene, object);
        EXPECT_EQ(valuesOf(map), before);
    }
}

}  // namespace
