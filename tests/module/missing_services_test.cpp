// Every command without the host's message service: result 2, no edit opened, nothing shown;
// Clear_SketchCol needs no messages and runs as usual.
#include <gtest/gtest.h>

#include <iterator>

#include "module/codes.h"
#include "module/commands.h"
#include "support/module_test.h"

namespace {

using namespace tessivane;

#define TESSIVANE_NAME(serverClass, name, activate, tags) name,
const char *const kCommandNames[] = {TESSIVANE_COMMANDS(TESSIVANE_NAME)};
#undef TESSIVANE_NAME

class MissingServicesTest : public support::ModuleTest {
protected:
    // a selected skelegon and quad, a selected point, and a map of each kind a command looks for
    void build()
    {
        support::SceneBuilder scene(*host);
        auto a = scene.point(0, 0, 0, true), b = scene.point(0, 1, 0, true), c = scene.point(1, 1, 0);
        scene.polygon(BONE, {a, b}, true);
        auto quad = scene.face({a, b, c, scene.point(1, 0, 0)}, true);
        scene.tag(quad, COLR, "DkBlu");
        scene.cornerValue(scene.vmap(NORM, "normals", 3), a, quad, {0, 0, 1});
        scene.cornerValue(scene.vmap(APSL, "APS.Level", 1), a, quad, {3});
        scene.cornerValue(scene.vmap(WGHT, "Edge Weight", 1), a, quad, {1});
        scene.pointValue(scene.vmap(RGB_, "paint", 3), a, {1, 0, 0});
    }
};

TEST_F(MissingServicesTest, NoMessageServiceGivesTwoWithoutAnEdit)
{
    ASSERT_EQ(module->servers().size(), std::size(kCommandNames));
    for (const modeller::ServerInfo &server : module->servers()) {
        SCOPED_TRACE(server.name);
        resetHost();
        build();
        host->answers.push_back(modeller::PanelAnswer::untouched());
        host->faults.withheld.insert(LWMESSAGEFUNCS_GLOBAL);
        bool clearsColour = server.name == "Clear_SketchCol";
        EXPECT_EQ(run(server.name), clearsColour ? 0 : 2);
        EXPECT_TRUE(host->messages.empty());
        EXPECT_TRUE(host->panels.empty());
        bool opened = host->count("MeshEditBegin") + host->count("editBegin") > 0;
        EXPECT_EQ(opened, clearsColour);
    }
}

}  // namespace
