#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/codes.h"
#include "support/module_test.h"
#include "commands/vcolor/pick_vert_color_map.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace tessivane;
using modeller::Host;
using modeller::PanelAnswer;
using modeller::PanelRecord;
using support::SceneBuilder;
using support::messageTexts;

class PickVertColorMapTest : public support::ModuleTest {
protected:
    // Two selected points; the second, the source of Copy_VertCol, has a value in every colour
    // map. The maps are listed out of alphabetical order, mixed with a map of another type.
    void build(bool withRgb = true)
    {
        SceneBuilder scene(*host);
        scene.point(0, 0, 0, true);
        auto source = scene.point(1, 0, 0, true);
        if (withRgb) scene.pointValue(scene.vmap(RGB_, "Zeta", 3), source, {0.5f, 0.25f, 1});
        scene.pointValue(scene.vmap(RGBA, "Paint", 4), source, {1, 0, 0, 0.5f});
        scene.vmap(WGHT, "Weight", 1);
        if (withRgb) scene.pointValue(scene.vmap(RGB_, "alpha", 3), source, {0, 1, 0});
        scene.pointValue(scene.vmap(RGBA, "Glow", 4), source, {0, 0, 1, 1});
        if (withRgb) scene.pointValue(scene.vmap(RGB_, "Mid", 3), source, {1, 1, 0});
    }

    int pick(std::string_view command, PanelAnswer answer)
    {
        host->answers.push_back(answer);
        return run(command);
    }

    // The stored choice as Copy_VertCol writes it to the first point: "RGB , "Zeta", 3, (...)",
    // or the message it stops with.
    std::string storedChoice()
    {
        host->clearRecords();
        host->selectionMode = LWM_MODE_POINT;
        EXPECT_EQ(run("Copy_VertCol"), 0);
        size_t write = host->find("pntVMap");
        if (write == Host::npos) return host->messages.empty() ? "nothing" : host->messages.front().line1;
        std::string detail = host->journal[write].detail;
        return detail.substr(detail.find(", ") + 2);
    }

    const PanelRecord &panel()
    {
        static const PanelRecord none;
        if (host->panels.empty()) {
            ADD_FAILURE() << "no panel was shown";
            return none;
        }
        return host->panels.back();
    }
};

TEST_F(PickVertColorMapTest, ShowsTheMapsOfItsTypeInIndexOrder)
{
    struct Case {
        const char *command;
        const char *title;
        std::vector<std::string> names;
        const char *stored;
    } cases[] = {
        {"CpyVC_RGBMap", "Sel VertColorMap 3", {"Zeta", "alpha", "Mid"}, "RGB , \"Zeta\", 3, (0.5 0.25 1)"},
        {"CpyVC_RGBAMap", "Sel VertColorMap 4", {"Paint", "Glow"}, "RGBA, \"Paint\", 4, (1 0 0 0.5)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        resetHost();
        build();
        EXPECT_EQ(pick(c.command, PanelAnswer::untouched()), 0);
        ASSERT_EQ(host->panels.size(), 1u);
        EXPECT_EQ(panel().service, PanelRecord::Service::Classic);
        EXPECT_EQ(panel().title, c.title);
        EXPECT_EQ(panel().controlClasses, std::vector<std::string>{"PopupControl"});
        EXPECT_EQ(panel().labels, std::vector<std::string>{""});
        EXPECT_EQ(panel().entries, c.names);
        EXPECT_EQ(panel().popupWidth, 150);
        EXPECT_EQ(panel().initialIndex, 0);
        EXPECT_EQ(panel().height, 60);
        // user data, key and open callbacks, height, y; then x from the open callback
        EXPECT_EQ(panel().tagsSet, (std::vector<int>{PAN_USERDATA, PAN_USERKEYS, PAN_USEROPEN, PAN_H, PAN_Y, PAN_X}));
        EXPECT_EQ(host->journal[host->find("panel.open")].detail, "3");
        EXPECT_EQ(host->count("panel.destroy"), 1u);
        // untouched: the first name is taken
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"info: " + c.names.front()});
        EXPECT_EQ(host->count("editBegin"), 0u);
        EXPECT_EQ(storedChoice(), c.stored);
    }
}

TEST_F(PickVertColorMapTest, NoMapOfTheTypeIsNotFound)
{
    build(false);
    EXPECT_EQ(run("CpyVC_RGBMap"), 0);
    EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"info: Not found entry"});
    EXPECT_EQ(host->count("panel.open"), 0u);
    EXPECT_EQ(host->count("panel.destroy"), 1u);
    EXPECT_EQ(storedChoice(), "need VertColorMap Select.");

    // the same object still offers its RGBA maps
    host->clearRecords();
    EXPECT_EQ(pick("CpyVC_RGBAMap", PanelAnswer::withIndex(1)), 0);
    EXPECT_EQ(panel().entries, (std::vector<std::string>{"Paint", "Glow"}));
    EXPECT_EQ(storedChoice(), "RGBA, \"Glow\", 4, (0 0 1 1)");
}

// Only an accepted pick that names a map replaces the choice, and it replaces all three parts.
TEST_F(PickVertColorMapTest, OnlyAnAcceptedPickReplacesTheChoice)
{
    struct Case {
        const char *command;
        PanelAnswer answer;
        std::vector<std::string> messages;
        const char *stored;
    } cases[] = {
        {"CpyVC_RGBAMap", PanelAnswer::cancel(), {}, "RGB , \"alpha\", 3, (0 1 0)"},
        {"CpyVC_RGBAMap", PanelAnswer::withIndex(2), {}, "RGB , \"alpha\", 3, (0 1 0)"},
        {"CpyVC_RGBMap", PanelAnswer::withIndex(-1), {}, "RGB , \"alpha\", 3, (0 1 0)"},
        {"CpyVC_RGBAMap", PanelAnswer::withIndex(1), {"info: Glow"}, "RGBA, \"Glow\", 4, (0 0 1 1)"},
        {"CpyVC_RGBMap", PanelAnswer::withIndex(2), {"info: Mid"}, "RGB , \"Mid\", 3, (1 1 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + modeller::describeAnswer(c.answer));
        resetHost();
        build();
        ASSERT_EQ(pick("CpyVC_RGBMap", PanelAnswer::withIndex(1)), 0);
        host->clearRecords();
        EXPECT_EQ(pick(c.command, c.answer), 0);
        EXPECT_EQ(messageTexts(*host), c.messages);
        EXPECT_EQ(host->count("panel.destroy"), 1u);
        EXPECT_EQ(storedChoice(), c.stored);
    }
}

// A host whose popup hands back claimedIndex as its value, whatever was chosen: the module's
// control wraps the host's and passes everything else through.
LWControl *(*hostAddControl)(LWPanelID, const char *, LWPanControlDesc *, const char *) = nullptr;
LWControl *hostPopup = nullptr;
LWControl misreportingPopup;
int claimedIndex = 0;

void getClaimedIndex(LWControl *, int tag, LWValue *value)
{
    hostPopup->get(hostPopup, tag, value);
    if (tag == CTL_VALUE) value->intv = {LWT_INTEGER, claimedIndex};
}

void setThroughToHost(LWControl *, int tag, LWValue *value)
{
    hostPopup->set(hostPopup, tag, value);
}

LWControl *addMisreportingPopup(LWPanelID panel, const char *type, LWPanControlDesc *desc, const char *label)
{
    hostPopup = hostAddControl(panel, type, desc, label);
    if (!hostPopup) return nullptr;
    misreportingPopup = {hostPopup->priv, getClaimedIndex, setThroughToHost};
    return &misreportingPopup;
}

// An accepted panel whose value lies outside the list of three names names no map: nothing is
// stored or shown, and nothing is read beyond the list.
TEST_F(PickVertColorMapTest, AcceptedIndexOutsideTheListStoresNothing)
{
    struct Case {
        int index;
        const char *stored;
    } cases[] = {{1, "RGB , \"alpha\", 3, (0 1 0)"},
                 {-1, "need VertColorMap Select."},
                 {3, "need VertColorMap Select."},
                 {4, "need VertColorMap Select."},
                 {1000, "need VertColorMap Select."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        reloadModule();
        resetHost();
        build();
        hostAddControl = host->panelFuncs.addControl;
        host->panelFuncs.addControl = addMisreportingPopup;
        claimedIndex = c.index;
        EXPECT_EQ(pick("CpyVC_RGBMap", PanelAnswer::untouched()), 0);
        EXPECT_TRUE(panel().accepted);
        EXPECT_EQ(host->count("panel.destroy"), 1u);
        bool named = c.index == 1;
        EXPECT_EQ(messageTexts(*host), named ? std::vector<std::string>{"info: alpha"} : std::vector<std::string>{});
        EXPECT_EQ(storedChoice(), c.stored);
    }
}

TEST_F(PickVertColorMapTest, EnterAndDCloseThePanelOtherKeysAreLeftToTheHost)
{
    struct Case {
        int key;
        bool closes;
    } cases[] = {{13, true}, {100, true}, {'D', false}, {27, false}, {0, false}, {13 + 256, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        reloadModule();
        resetHost();
        build();
        host->answers.push_back(PanelAnswer::key(c.key));
        host->answers.push_back(PanelAnswer::cancel());
        EXPECT_EQ(run("CpyVC_RGBMap"), 0);
        EXPECT_EQ(panel().closedByKey, c.closes);
        EXPECT_EQ(panel().accepted, c.closes);
        EXPECT_EQ(host->count("panel.close"), c.closes ? 1u : 0u);
        EXPECT_EQ(host->answers.size(), c.closes ? 1u : 0u);
        // closing by key accepts the popup as it stands
        EXPECT_EQ(storedChoice(), c.closes ? "RGB , \"Zeta\", 3, (0.5 0.25 1)" : "need VertColorMap Select.");
    }
}

struct PlacementCase {
    int width, height;
    int x, y;
} const placementCases[] = {
    {1920, 1080, 800, 415}, {300, 1080, -10, 415}, {319, 250, -1, 0}, {321, 251, 0, 0},
    {320, 249, 0, -1},      {0, 0, -160, -125},
};

TEST(PickerPlacement, CentresTheBoxByAnArithmeticHalving)
{
    for (const PlacementCase &c : placementCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(centredOrigin(c.width, kPickerBoxWidth), c.x);
        EXPECT_EQ(centredOrigin(c.height, kPickerBoxHeight), c.y);
    }
}

#ifndef _WIN32
// Away from Windows the desktop is the headless modeller's.
TEST_F(PickVertColorMapTest, PlacesThePanelInTheMiddleOfTheDesktop)
{
    for (const PlacementCase &c : placementCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resetHost();
        build();
        host->desktop = {c.width, c.height};
        EXPECT_EQ(pick("CpyVC_RGBAMap", PanelAnswer::cancel()), 0);
        EXPECT_EQ(panel().x, c.x);
        EXPECT_EQ(panel().y, c.y);
    }
}
#else
// On Windows the desktop is the real one.
TEST_F(PickVertColorMapTest, PlacesThePanelInTheMiddleOfTheDesktop)
{
    RECT desktop;
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    build();
    EXPECT_EQ(pick("CpyVC_RGBAMap", PanelAnswer::cancel()), 0);
    EXPECT_EQ(panel().x, centredOrigin(desktop.right, kPickerBoxWidth));
    EXPECT_EQ(panel().y, centredOrigin(desktop.bottom, kPickerBoxHeight));
}
#endif

TEST_F(PickVertColorMapTest, MissingServices)
{
    struct Case {
        const char *service;
        int result;
    } cases[] = {{LWMESSAGEFUNCS_GLOBAL, 2}, {LWOBJECTFUNCS_GLOBAL, 2}, {LWPANELFUNCS_GLOBAL, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        resetHost();
        build();
        host->faults.withheld.insert(c.service);
        EXPECT_EQ(pick("CpyVC_RGBMap", PanelAnswer::untouched()), c.result);
        EXPECT_TRUE(host->messages.empty());
        EXPECT_TRUE(host->panels.empty());
        EXPECT_EQ(host->count("numVMaps"), 0u);
        host->faults.withheld.clear();
        EXPECT_EQ(storedChoice(), "need VertColorMap Select.");
    }
}

// A host that cannot add the popup gets its panel back and no choice is made.
TEST_F(PickVertColorMapTest, PanelWithoutItsPopupIsGivenUp)
{
    build();
    host->faults.refuse = [](std::string_view what) { return what == "addControl"; };
    EXPECT_EQ(pick("CpyVC_RGBMap", PanelAnswer::untouched()), 0);
    EXPECT_EQ(host->count("panel.open"), 0u);
    EXPECT_EQ(host->count("panel.destroy"), 1u);
    EXPECT_TRUE(host->messages.empty());
    host->faults.refuse = nullptr;
    EXPECT_EQ(storedChoice(), "need VertColorMap Select.");
}

// The list and the stored name are the picker's two blocks; either failing shows "err" and keeps
// the earlier choice, and replacing the choice leaves exactly one name behind.
TEST_F(PickVertColorMapTest, EveryAllocationFailureKeepsTheEarlierChoice)
{
    if (!counted()) GTEST_SKIP() << "the shipped module has no fault points";
    build();
    ASSERT_EQ(pick("CpyVC_RGBMap", PanelAnswer::withIndex(1)), 0);
    forEachFault([&](int64_t) {
        build();
        EXPECT_EQ(pick("CpyVC_RGBAMap", PanelAnswer::withIndex(0)), 0);
        EXPECT_EQ(host->count("panel.destroy"), host->count("panel.create"));
        bool failed = faults.fired();
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{failed ? "error: err" : "info: Paint"});
        // a fault fires once, so after a failed pick the copy below runs unhindered
        if (failed) {
            EXPECT_EQ(storedChoice(), "RGB , \"alpha\", 3, (0 1 0)");
        }
    });
    build();
    EXPECT_EQ(storedChoice(), "RGBA, \"Paint\", 4, (1 0 0 0.5)");
}

// Each load starts with no choice, and unloading leaves no block behind.
TEST_F(PickVertColorMapTest, ReloadedModuleStartsWithoutAChoice)
{
    build();
    ASSERT_EQ(pick("CpyVC_RGBAMap", PanelAnswer::untouched()), 0);
    ASSERT_EQ(storedChoice(), "RGBA, \"Paint\", 4, (1 0 0 0.5)");
    reloadModule();
    EXPECT_EQ(storedChoice(), "need VertColorMap Select.");
}

}  // namespace
