// The scene checks of the fuzz targets find what they are meant to find: each fault, difference or
// unreported change made by hand in a small sound scene is reported, and the scene as built passes.
#include "support/scene_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace modeller;

constexpr LWID kSurf = lwid("SURF"), kFace = lwid("FACE"), kWght = lwid("WGHT");

// One object: a triangle and a lone point in layer 0, an empty layer 1, a SURF tag, a weight map
// with a point value and a corner value, and a kept chunk.
void buildSoundScene(Scene &scene)
{
    uint32_t object = scene.addObject("test.lwo");
    scene.addLayer(object, 0);
    scene.addLayer(object, 1);
    PointIndex a = scene.addPoint(object, 0, {0, 0, 0}), b = scene.addPoint(object, 0, {1, 0, 0}),
               c = scene.addPoint(object, 0, {0, 1, 0});
    scene.addPoint(object, 0, {1, 1, 1});
    PointIndex corners[] = {a, b, c};
    PolygonIndex triangle = scene.addPolygon(object, 0, kFace, corners);
    scene.ensureTagColumn(kSurf);
    // This is the object's first text, so the tag holds index 0 and the object has exactly one
    // text. Several expected reports below depend on that count.
    scene.setTagValue(triangle, kSurf, scene.object(object).internText("Skin"));
    VMap &map = scene.addVMap(object, kWght, "Weight", 1);
    float one = 1, half = 0.5f;
    // Point 0 gets the value 1 and point 1 gets 0.5 on the triangle, so the map starts with one
    // value of each kind.
    map.setPointValue(scene, a, &one);
    map.setCornerValue(scene, b, triangle, &half);
    // The last number is the count of layers before the chunk, which puts it between layer 0 and
    // layer 1.
    layoutOf(scene.object(object)).keptChunks.push_back({lwid("SURF"), {1, 2, 3, 4}, 1});
}

// the value point 1 takes on the triangle, removed as a mesh edit removes it
void removeCornerValue(Scene &scene)
{
    // Removes the value from the corner store directly, under the index of the corner that point 1
    // forms on polygon 0.
    scene.object(0).vmaps[0].corners().remove(indexValue(scene.cornerIndex(PolygonIndex{0}, PointIndex{1})));
}

// One change made to a sound scene and a piece of the text it must produce. The tests search for
// that piece, so the rest of the message may be reworded freely.
struct Case {
    const char *what;
    std::function<void(Scene &)> change;
    const char *reported;  // a part of the report
};

TEST(SceneChecks, SoundSceneHasNoFaultsAndEqualsItself)
{
    // The copy is built separately by the same steps, so equality is tested between two scenes and
    // not between a scene and itself.
    Scene scene, copy;
    buildSoundScene(scene);
    buildSoundScene(copy);
    EXPECT_EQ(support::sceneFaults(scene, 0), "");
    EXPECT_EQ(support::sceneDifference(scene, 0, copy, 0), "");
}

TEST(SceneChecks, FaultsAreReported)
{
    // Where an edit breaks more than one rule, the expected text is that of the check that runs
    // first. Point 0 added to layer 1 is reported for its wrong layer before the count of listings
    // is looked at.
    const Case cases[] = {
        {"a point listed in a layer it is not in",
         [](Scene &s) { s.object(0).layers[1].points.push_back(PointIndex{0}); }, "lists point 0 of object 0 layer 0"},
        {"a point listed twice", [](Scene &s) { s.object(0).layers[0].points.push_back(PointIndex{1}); },
         "listed twice"},
        {"a point in no layer", [](Scene &s) { s.object(0).layers[0].points.pop_back(); }, "point 3 is in no layer"},
        {"a corner in another layer",
         [](Scene &s) {
             // The new polygon lies in layer 1 along with its second point, but its first corner
             // is point 0 of layer 0, so only that corner is at fault.
             PointIndex p = s.addPoint(0, 1, {});
             PointIndex corners[] = {PointIndex{0}, p};
             s.addPolygon(0, 1, kFace, corners);
         },
         "corner 0 is point 0 of another layer"},
        {"a parent that names no layer", [](Scene &s) { s.object(0).layers[1].parent = 7; }, "parent 7 names no layer"},
        {"a foreground layer that does not exist", [](Scene &s) { s.object(0).foreground.push_back(5); },
         "foreground layer 5"},
        {"a tag without its text", [](Scene &s) { s.setTagValue(PolygonIndex{0}, kSurf, 9); }, "has text 9 of 1"},
        {"a text indexed at the wrong place", [](Scene &s) { s.object(0).textIndex["Skin"] = 1; },
         "not indexed at its first place"},
        {"a map value on another object's point",
         [](Scene &s) {
             // The point itself is sound in its own object. The fault is that the first object's
             // map holds a value for it.
             uint32_t other = s.addObject("other.lwo");
             s.addLayer(other, 0);
             float value = 2;
             s.object(0).vmaps[0].setPointValue(s, s.addPoint(other, 0, {}), &value);
         },
         "not the object's"},
        {"a corner value outside the polygon's layer",
         [](Scene &s) {
             // The new point is in layer 1 and the triangle in layer 0. They share an object, so
             // this reaches the comparison of layers.
             float value = 2;
             s.object(0).vmaps[0].setCornerValue(s, s.addPoint(0, 1, {}), PolygonIndex{0}, &value);
         },
         "outside its layer"},
        {"the same map twice", [](Scene &s) { s.addVMap(0, kWght, "Weight", 1); }, "listed twice"},
        {"a corner value past the corners",
         [](Scene &s) {
             // Writes to the store by corner index, without naming a point or polygon, because no
             // such corner exists: the triangle has 3.
             float value = 2;
             s.object(0).vmaps[0].corners().set(99, &value, s.cornerCount());
         },
         "a value on corner 99 of 3"},
        {"a tag past the polygons",
         [](Scene &s) {
             // Text 0 exists, so the polygon index 7 is the only thing wrong with this value.
             uint32_t text = 0;
             s.tagColumn(kSurf)->values.set(7, &text, s.polygonCount());
         },
         "a value on polygon 7 of 1"},
    };
    // Each case starts from a newly built scene, so the changes cannot add up. On failure the
    // check runs again to show the whole text.
    for (const Case &test : cases) {
        Scene scene;
        buildSoundScene(scene);
        test.change(scene);
        EXPECT_NE(support::sceneFaults(scene, 0).find(test.reported), std::string::npos)
            << test.what << ": " << support::sceneFaults(scene, 0);
    }
}

TEST(SceneChecks, DifferencesAreReported)
{
    // The z of -0.0f equals the original 0 as a number and differs only in its bits. The new text
    // Bone is reported as 1 and 2 tag texts before the tags are compared, while the PART tag
    // reuses Skin, so the texts agree and the tag itself is reported. The id "RGB " ends in a
    // space, hence the two spaces in the expected report.
    const Case cases[] = {
        {"a layer's name", [](Scene &s) { s.object(0).layers[1].name = "Bones"; }, "layer 1: name"},
        {"a layer's kept header bytes", [](Scene &s) { layoutOf(s.object(0)).layer(0).extraHeader = {0}; },
         "kept bytes"},
        {"a point's position", [](Scene &s) { s.point(PointIndex{0}).position.z = -0.0f; }, "point 0 moved"},
        {"a polygon's type", [](Scene &s) { s.polygon(PolygonIndex{0}).type = lwid("BONE"); }, "type FACE and BONE"},
        {"a polygon's flags", [](Scene &s) { s.polygon(PolygonIndex{0}).flags = 1; }, "flags 0 and 1"},
        {"a tag's text", [](Scene &s) { s.setTagValue(PolygonIndex{0}, kSurf, s.object(0).internText("Bone")); },
         "tag text"},
        {"a tag removed", [](Scene &s) { s.setTagValue(PolygonIndex{0}, kSurf, kNone); }, "tag SURF \"Skin\" and none"},
        {"a tag of another type", [](Scene &s) { s.setTagText(PolygonIndex{0}, lwid("PART"), "Skin"); },
         "tag PART none"},
        {"a point value", [](Scene &s) { s.object(0).vmaps[0].pointValue(PointIndex{0})[0] = 2; },
         "the value of point 0"},
        {"a corner value removed",
         removeCornerValue,
         "1 and 0 polygon values"},
        {"a map missing", [](Scene &s) { s.object(0).vmaps.clear(); }, "map WGHT \"Weight\" is missing"},
        {"a map added", [](Scene &s) { s.addVMap(0, lwid("RGB "), "Paint", 3); }, "map RGB  \"Paint\" is new"},
        {"a kept chunk's body", [](Scene &s) { layoutOf(s.object(0)).keptChunks[0].body[0] = 9; }, "kept chunk 0"},
        {"a kept chunk's place", [](Scene &s) { layoutOf(s.object(0)).keptChunks[0].layersBefore = 2; },
         "kept chunk 0"},
    };
    for (const Case &test : cases) {
        // Both scenes are built alike and only the second is changed, so the expected texts give
        // the old state first and the new one second.
        Scene scene, changed;
        buildSoundScene(scene);
        buildSoundScene(changed);
        test.change(changed);
        EXPECT_NE(support::sceneDifference(scene, 0, changed, 0).find(test.reported), std::string::npos)
            << test.what << ": " << support::sceneDifference(scene, 0, changed, 0);
    }
}

// Like Case, with the list of changes a command would have reported for the edit.
struct ChangeCase {
    const char *what;
    std::function<void(Scene &)> change;
    std::vector<EditChange> reported;
    const char *mismatch;  // a part of the report, or empty when the report matches
};

TEST(SceneChecks, ReportedChangesAreCheckedAgainstTheScene)
{
    // These build a report for the tag or the map of the sound scene. The `false` says that no map
    // was created.
    auto surf = [](uint32_t set, uint32_t removed) { return EditChange{true, kSurf, {}, false, set, removed}; };
    auto weight = [](uint32_t set, uint32_t removed) {
        return EditChange{false, kWght, "Weight", false, set, removed};
    };
    // `two` is captured by reference in one of the cases below, so it has to outlive the loop that
    // runs them.
    float two = 2, nan = std::numeric_limits<float>::quiet_NaN();
    // The cases cover a true report, a missing one, a wrong one and an empty claim, then edits
    // that are refused whatever is reported. Setting the tag to Bone adds a text at the end, which
    // is allowed, while overwriting text 0 is not. Setting Skin again leaves the same value in
    // place and needs no report. The map reported twice has zero counts, so only the repetition
    // can be at fault.
    const ChangeCase cases[] = {
        {"nothing changed, nothing reported", [](Scene &) {}, {}, ""},
        {"a tag set and reported", [](Scene &s) { s.setTagText(PolygonIndex{0}, kSurf, "Bone"); }, {surf(1, 0)}, ""},
        {"a tag removed and reported",
         [](Scene &s) { s.setTagValue(PolygonIndex{0}, kSurf, kNone); },
         {surf(0, 1)},
         ""},
        {"a tag set back where it was", [](Scene &s) { s.setTagText(PolygonIndex{0}, kSurf, "Skin"); }, {}, ""},
        {"a tag set, unreported",
         [](Scene &s) { s.setTagText(PolygonIndex{0}, kSurf, "Bone"); },
         {},
         "SURF: changed 1 set"},
        {"a tag removed, reported as set",
         [](Scene &s) { s.setTagValue(PolygonIndex{0}, kSurf, kNone); },
         {surf(1, 0)},
         "changed 0 set, 1 removed"},
        {"a change reported, none made", [](Scene &) {}, {weight(1, 0)}, "reported 1 set, 0 removed; nothing changed"},
        {"a point value replaced and reported",
         [&](Scene &s) { s.object(0).vmaps[0].setPointValue(s, PointIndex{0}, &two); },
         {weight(1, 0)},
         ""},
        {"a corner value removed, unreported",
         removeCornerValue,
         {},
         "changed 0 set, 1 removed"},
        {"a map created, unreported", [](Scene &s) { s.addVMap(0, lwid("RGB "), "Paint", 3); }, {}, "created"},
        {"a map gone", [](Scene &s) { s.object(0).vmaps.clear(); }, {}, "is gone"},
        {"the same map reported twice", [](Scene &) {}, {weight(0, 0), weight(0, 0)}, "twice"},
        {"a point moved",
         [](Scene &s) { s.point(PointIndex{1}).position.x = 3; },
         {},
         "beyond its edits: point 1 of the object moved"},
        {"a text replaced",
         [](Scene &s) { s.object(0).texts[0] = "Bone"; },
         {},
         "beyond its edits: the tag texts differ"},
    };
    for (const ChangeCase &test : cases) {
        Scene scene;
        buildSoundScene(scene);
        // A NaN is unequal to itself as a float, so a comparison by == would count a change here
        // in the cases that expect none.
        scene.object(0).vmaps[0].setPointValue(scene, PointIndex{3}, &nan);  // a NaN left alone is no change
        // Both snapshots are taken from the same scene, before and after the change, because
        // changeMismatch matches elements by their scene index.
        support::SceneSnapshot before = support::snapshot(scene, 0);
        test.change(scene);
        std::string mismatch = support::changeMismatch(before, support::snapshot(scene, 0), test.reported);
        // An empty text is found in any string, so a search would pass whatever was returned.
        // Cases that expect no mismatch therefore compare the whole result.
        if (*test.mismatch == 0)
            EXPECT_EQ(mismatch, "") << test.what;
        else
            EXPECT_NE(mismatch.find(test.mismatch), std::string::npos) << test.what << ": " << mismatch;
    }
}

}  // namespace
