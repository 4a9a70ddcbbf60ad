// Makes the sample objects of examples/ through the headless modeller's scene and its LWO2 writer:
//   make_examples DIR
// writes DIR/rig.lwo (skelegons with weight maps named by their BNWT tags, and a skinned mesh) and
// DIR/tile.lwo (a mesh with "RGB " and RGBA colour maps, a NORM map and an "Edge Weight" map).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/object_file.h"
#include "modeller/scene/scene.h"

namespace {

using modeller::PointIndex;
using modeller::PolygonIndex;
using modeller::Scene;

const LWID FACE = lwid("FACE"), BONE = lwid("BONE"), SURF = lwid("SURF"), PART = lwid("PART"),
           COLR = lwid("COLR"), BNWT = lwid("BNWT"), WGHT = lwid("WGHT"), NORM = lwid("NORM"),
           RGB = lwid("RGB "), RGBA = lwid("RGBA");

bool write(const Scene &scene, uint32_t object, const std::string &path)
{
    std::string error;
    if (engine::writeObjectFile(scene, object, path, error)) return true;
    std::fprintf(stderr, "make_examples: %s\n", error.c_str());
    return false;
}

// An arm: a column of three skelegons in layer 1, each naming its weight map, over a box of two
// rings of four points in layer 2 whose points carry those weights.
void makeRig(Scene &scene, uint32_t object)
{
    uint32_t bones = scene.addLayer(object, 0);
    scene.object(object).layers[bones].name = "Skeleton";
    std::vector<PointIndex> joints;
    for (int i = 0; i < 4; ++i) joints.push_back(scene.addPoint(object, bones, {0, float(i), 0}));
    const char *names[] = {"Upper", "Fore", "Hand"};
    for (int i = 0; i < 3; ++i) {
        PolygonIndex bone = scene.addPolygon(object, bones, BONE, std::vector<PointIndex>{joints[i], joints[i + 1]});
        scene.setTagText(bone, BNWT, names[i]);
        scene.setTagText(bone, PART, names[i]);
        scene.setTagText(bone, SURF, "Bone");
    }

    uint32_t skin = scene.addLayer(object, 1);
    scene.object(object).layers[skin].name = "Skin";
    std::vector<PointIndex> rings;
    for (int level = 0; level < 4; ++level)
        for (int corner = 0; corner < 4; ++corner)
            rings.push_back(scene.addPoint(object, skin,
                                           {corner == 1 || corner == 2 ? 0.5f : -0.5f, float(level),
                                            corner >= 2 ? 0.5f : -0.5f}));
    for (int level = 0; level < 3; ++level)
        for (int side = 0; side < 4; ++side) {
            int a = level * 4 + side, b = level * 4 + (side + 1) % 4;
            PolygonIndex face = scene.addPolygon(
                object, skin, FACE, std::vector<PointIndex>{rings[a], rings[b], rings[b + 4], rings[a + 4]});
            scene.setTagText(face, SURF, "Skin");
            scene.setTagText(face, PART, names[level]);
            if (side == 0) scene.setTagText(face, COLR, "DkBlu");
        }
    for (int i = 0; i < 3; ++i) {
        modeller::VMap &map = scene.addVMap(object, WGHT, names[i], 1);
        for (int corner = 0; corner < 4; ++corner) {
            const float full = 1.0f, half = 0.5f;
            map.setPointValue(scene, rings[i * 4 + corner], &full);
            map.setPointValue(scene, rings[(i + 1) * 4 + corner], &half);
        }
    }
}

// A tile of two by two quads with a per-point "RGB " map, an RGBA map on its corners, per-polygon
// normals, and edge weights whose per-polygon values sit one corner off, as after a mirror.
void makeTile(Scene &scene, uint32_t object)
{
    uint32_t layer = scene.addLayer(object, 0);
    std::vector<PointIndex> grid;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) grid.push_back(scene.addPoint(object, layer, {float(x), float(y), 0}));
    std::vector<PolygonIndex> quads;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            int a = y * 3 + x;
            quads.push_back(scene.addPolygon(object, layer, FACE,
                                             std::vector<PointIndex>{grid[a], grid[a + 1], grid[a + 4], grid[a + 3]}));
            scene.setTagText(quads.back(), SURF, x == 0 ? "Stone" : "Moss");
        }

    modeller::VMap &paint = scene.addVMap(object, RGB, "Paint", 3);
    for (size_t i = 0; i < grid.size(); ++i) {
        const float colour[] = {float(i % 3) / 2, float(i / 3) / 2, 0.25f};
        paint.setPointValue(scene, grid[i], colour);
    }
    modeller::VMap &glow = scene.addVMap(object, RGBA, "Glow", 4);
    const float white[] = {1, 1, 1, 1}, red[] = {1, 0, 0, 0.5f};
    glow.setPointValue(scene, grid[0], white);
    glow.setPointValue(scene, grid[8], red);

    modeller::VMap &normals = scene.addVMap(object, NORM, "Normals", 3);
    modeller::VMap &edges = scene.addVMap(object, WGHT, "Edge Weight", 1);
    for (size_t q = 0; q < quads.size(); ++q)
        for (uint32_t corner = 0; corner < 4; ++corner) {
            const float up[] = {0, 0, 1}, weight[] = {float(corner) / 4};
            PointIndex point = scene.cornerPoint(quads[q], corner);
            normals.setCornerValue(scene, point, quads[q], up);
            edges.setCornerValue(scene, point, quads[q], weight);
        }
}

}  // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : "examples";
    Scene scene;
    uint32_t rig = scene.addObject(folder + "/rig.lwo");
    makeRig(scene, rig);
    uint32_t tile = scene.addObject(folder + "/tile.lwo");
    makeTile(scene, tile);
    bool ok = write(scene, rig, folder + "/rig.lwo") && write(scene, tile, folder + "/tile.lwo");
    if (ok) std::printf("wrote %s/rig.lwo and %s/tile.lwo\n", folder.c_str(), folder.c_str());
    return ok ? 0 : 1;
}
