// A short session of the headless modeller: loads the module, lists its commands and clears the
// sketch colour of two selected polygons of a small scene.
#include <cstdio>
#include <string>

#include "modeller/host.h"
#include "modeller/module_loader.h"

// The first argument is the module's path. The status is 1 when the module does not load or the
// command returns non-zero, otherwise 0.
int main(int argc, char **argv)
{
    std::string path = argc > 1 ? argv[1] : "Tessivane.p";
    std::string error;
    auto module = modeller::ModuleLibrary::load(path, error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu commands\n", path.c_str(), module->servers().size());
    // A server without an enable condition gets two empty strings at the end, so its line stops
    // after the group.
    for (const modeller::ServerInfo &server : module->servers())
        std::printf("  %-18s %-16s group %s%s%s\n", server.name.c_str(), server.className.c_str(),
                    server.group.c_str(), server.enableCondition.empty() ? "" : ", enabled by ",
                    server.enableCondition.c_str());

    modeller::Host host;
    modeller::Scene &scene = host.scene;
    uint32_t object = scene.addObject("demo.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    std::vector<modeller::PointIndex> points;
    // Two rows of three points: i % 3 gives x and the integer division i / 3 gives y, so point 4
    // lies at (1, 1, 0).
    for (int i = 0; i < 6; ++i) points.push_back(scene.addPoint(object, layer, {float(i % 3), float(i / 3), 0}));
    const LWID face = lwid("FACE"), colr = lwid("COLR");
    // Corners run around each quad, not row by row: 0, 1, 4, 3 is (0,0), (1,0), (1,1), (0,1). Both
    // quads use points 1 and 4, the edge they share.
    modeller::PolygonIndex quads[] = {
        scene.addPolygon(object, layer, face, std::vector<modeller::PointIndex>{points[0], points[1], points[4], points[3]}),
        scene.addPolygon(object, layer, face, std::vector<modeller::PointIndex>{points[1], points[2], points[5], points[4]}),
    };
    const char *colours[] = {"DkBlu", "Red"};
    for (int i = 0; i < 2; ++i) {
        // Tag and selection are set before the run, so that the command has a colour to clear on
        // each quad.
        scene.setTagText(quads[i], colr, colours[i]);
        scene.polygon(quads[i]).selected = true;
    }

    int result = host.run(*module, "Clear_SketchCol");
    std::printf("\nClear_SketchCol on 2 selected quads: result %d\n", result);
    for (modeller::PolygonIndex quad : quads) {
        // Read back from the scene after the run; null means that the quad no longer has a COLR
        // tag.
        const char *colour = scene.tagText(quad, colr);
        std::printf("  polygon %u: COLR %s\n", quad, colour ? colour : "(none)");
    }
    std::printf("  host calls:");
    for (const modeller::JournalEntry &entry : host.journal) std::printf(" %s", entry.call.c_str());
    std::printf("\n");
    return result == 0 ? 0 : 1;
}
