// The headless modeller's global services, where the commands rely on their meaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "support/scene_builder.h"

namespace {

using modeller::Host;
using modeller::PanelAnswer;
using modeller::PointIndex;
using modeller::PolygonIndex;
using support::SceneBuilder;

// Gives the detail of the earliest journal entry for the call, so where a test makes a call twice,
// the first one's arguments are compared. A call that was never made yields a text that fails the
// comparison readably, instead of an index out of range.
std::string detailOf(const Host &host, const char *call)
{
    size_t at = host.find(call);
    return at == Host::npos ? "not called" : host.journal[at].detail;
}

// A file's layer 0 is the modeller's layer 1: the number the state query reports, less one, is
// what layerMesh takes, and the mesh answers for its own layer only.
TEST(Services, LayerMeshTakesTheStateQueryNumberLessOneAndJournalsEveryCall)
{
    Host host;
    SceneBuilder scene(host);
    PointIndex a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(0, 1, 0);
    PolygonIndex inLayer0 = scene.face({a, b, c});
    uint32_t layer4 = scene.layer(4, false);
    // From here on new points and polygons go to this layer; those made above stay in layer 0.
    scene.useLayer(layer4);
    PointIndex d = scene.point(2, 3, 4), e = scene.point(5, 6, 7);
    PolygonIndex inLayer4 = scene.polygon(lwid("BONE"), {d, e});
    host.scene.object(scene.object).foreground = {layer4};

    auto *query = static_cast<const LWStateQueryFuncs *>(host.global(LWSTATEQUERYFUNCS_GLOBAL));
    auto *objects = static_cast<const LWObjectFuncs *>(host.global(LWOBJECTFUNCS_GLOBAL));
    ASSERT_TRUE(query && objects);
    EXPECT_STREQ(query->layerList(LWM_LAYERS_FG, nullptr), "5");
    // The reported number itself is one too high: 5 names no layer here, and the answer is null.
    EXPECT_EQ(objects->layerMesh(0, 5), nullptr);
    LWMeshInfoID mesh = objects->layerMesh(0, 4);
    ASSERT_NE(mesh, nullptr);

    LWPolID bone = host.scene.polygonHandle(inLayer4);
    // The object has two polygons, but only the bone lies in this layer.
    EXPECT_EQ(mesh->numPolygons(mesh), 1);
    EXPECT_EQ(mesh->polSize(mesh, bone), 2);
    EXPECT_EQ(mesh->polVertex(mesh, bone, 1), host.scene.pointHandle(e));
    // The bone has two points, so index 2 is one past its last.
    EXPECT_EQ(mesh->polVertex(mesh, bone, 2), nullptr);
    float position[3] = {-1, -1, -1};
    mesh->pntBasePos(mesh, host.scene.pointHandle(d), position);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{2, 3, 4}));
    // another layer's elements are not this mesh's
    EXPECT_EQ(mesh->polSize(mesh, host.scene.polygonHandle(inLayer0)), 0);
    // The array still holds 2, 3, 4 from the call before, so zeros here mean that the call wrote
    // them.
    mesh->pntBasePos(mesh, host.scene.pointHandle(a), position);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{0, 0, 0}));

    // The first layerMesh call is journaled although it returned null.
    EXPECT_EQ(detailOf(host, "layerMesh"), "0, 5");
    EXPECT_EQ(detailOf(host, "polSize"), "pol " + std::to_string(indexValue(inLayer4)));
    EXPECT_EQ(detailOf(host, "polVertex"), "pol " + std::to_string(indexValue(inLayer4)) + ", 1");
    EXPECT_EQ(detailOf(host, "pntBasePos"), "pnt " + std::to_string(indexValue(d)));
    // Both calls count, the one for the other layer's polygon included.
    EXPECT_EQ(host.count("polSize"), 2u);
    EXPECT_EQ(host.count("polVertex"), 2u);
    EXPECT_EQ(host.count("pntBasePos"), 2u);
}

// A popup list takes one of its entries or nothing: what names none leaves the panel unanswered.
TEST(Services, PopupPanelTakesOnlyAnswersThatNameOneOfItsEntries)
{
    struct Case {
        PanelAnswer answer;
        int opened;
        int value;
        bool unanswered;
    };
    // Every case starts at value 1, "Stone". Index 2 is the last entry and "Moss" is entry 0; 3,
    // -1 and "Sand" name none, so open returns 0 and the value stays 1. An untouched panel is
    // accepted with its starting value.
    const Case cases[] = {
        {PanelAnswer::withIndex(2), 1, 2, false},   {PanelAnswer::withIndex(3), 0, 1, true},
        {PanelAnswer::withIndex(-1), 0, 1, true},   {PanelAnswer::withText("Moss"), 1, 0, false},
        {PanelAnswer::withText("Sand"), 0, 1, true}, {PanelAnswer::untouched(), 1, 1, false},
        {PanelAnswer::cancel(), 0, 1, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(modeller::describeAnswer(test.answer));
        // A new host for each case keeps its panel at position 0 and its answer the only one
        // queued.
        Host host;
        auto *panels = static_cast<LWPanelFuncs *>(host.global(LWPANELFUNCS_GLOBAL));
        ASSERT_NE(panels, nullptr);
        const char *items[] = {"Moss", "Stone", "Clay", nullptr};
        LWPanControlDesc desc;
        desc.choice = {LWT_CHOICE, items, 100};
        LWPanelID panel = panels->create("Pick", nullptr);
        LWControl *popup = panels->addControl(panel, "PopupControl", &desc, "map");
        ASSERT_NE(popup, nullptr);
        LWValue value;
        value.intv = {LWT_INTEGER, 1};
        popup->set(popup, CTL_VALUE, &value);
        // The answer has to be queued before the blocking open, which uses it.
        host.answers.push_back(test.answer);

        EXPECT_EQ(panels->open(panel, PANF_BLOCKING | PANF_CANCEL), test.opened);
        // No case expects -7, so a get that writes nothing fails the test.
        value.intv = {LWT_INTEGER, -7};
        popup->get(popup, CTL_VALUE, &value);
        EXPECT_EQ(value.intv.value, test.value);
        // Cancelling and a wrong answer both make open return 0; only this flag tells them apart.
        EXPECT_EQ(host.panels.at(0).unanswered, test.unanswered);
        EXPECT_EQ(host.panels.at(0).accepted, test.opened == 1);
        panels->destroy(panel);
    }
}

}  // namespace
