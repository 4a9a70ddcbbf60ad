/*
 * Builds meshes straight into a scene and, for the benchmarks, wraps them in a host with every
 * quad selected. The reference grid starts from the plain curved grid and then adds maps and tags,
 * finding points and quads again by arithmetic on their indices. That works only while both are
 * added row by row, x running fastest, and numbered consecutively, so a change to the loops of the
 * plain grid must be carried over to the reference grid.
 */
#include "grid.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace bench {

namespace {

constexpr LWID FACE = lwid("FACE"), SURF = lwid("SURF"), PART = lwid("PART"), COLR = lwid("COLR"), RGB = lwid("RGB "),
               WGHT = lwid("WGHT"), NORM = lwid("NORM");

// A host holding what `build` adds, as the benchmarks use it: no journal, every quad selected.
template <class Build> std::unique_ptr<modeller::Host> hostWith(Build &&build)
{
    // Journaling goes off before the build, so neither the build nor the benchmark's later edits
    // run with it on. The selection has to follow the build, since it walks the polygons then
    // present.
    auto host = std::make_unique<modeller::Host>();
    host->journaling = false;
    build(host->scene);
    for (modeller::PolygonIndex quad{0}; indexValue(quad) < host->scene.polygonCount(); ++quad)
        host->scene.polygon(quad).selected = true;
    return host;
}

}  // namespace

uint32_t addGrid(modeller::Scene &scene, int side, bool curved)
{
    uint32_t object = scene.addObject("grid.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    modeller::PointIndex first{scene.pointCount()};
    // Both loops include side itself: a row of side quads needs side + 1 points. The curved
    // heights run from 0 to 0.6 in steps of 0.1.
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            scene.addPoint(object, layer, {float(x), float(y), curved ? float((x * y) % 7) * 0.1f : 0.0f});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Corners run counter-clockwise seen from +Z. At side 2 the quad at x 0, y 1 has a =
            // first + 3 and the corners first + 3, 4, 7 and 6.
            modeller::PointIndex a = first + y * (side + 1) + x;
            std::vector<modeller::PointIndex> corners = {a, a + 1, a + side + 2, a + side + 1};
            scene.addPolygon(object, layer, FACE, corners);
        }
    return object;
}

uint32_t addReferenceGrid(modeller::Scene &scene, int side)
{
    // Both counts are taken before the grid is added, so the index arithmetic also holds in a
    // scene that already has content.
    modeller::PointIndex firstPoint{scene.pointCount()};
    modeller::PolygonIndex firstQuad{scene.polygonCount()};
    uint32_t object = addGrid(scene, side, true);
    // These references are used after further maps have been added, so addVMap must leave the maps
    // it returned earlier in place.
    modeller::VMap &paint = scene.addVMap(object, RGB, "Paint", 3);
    modeller::VMap &weight = scene.addVMap(object, WGHT, "Weight", 1);
    modeller::VMap &edge = scene.addVMap(object, WGHT, "Edge Weight", 1);
    modeller::VMap &normals = scene.addVMap(object, NORM, "Normals", 3);

    // point maps: every point, and the border points for the edge weight
    auto onBorder = [](int x, int y, int last) { return x == 0 || y == 0 || x == last || y == last; };
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            modeller::PointIndex point = firstPoint + y * (side + 1) + x;
            const float rgb[3] = {float(x) / float(side), float(y) / float(side), 0.5f};
            // The weight cycles through 0.0 to 1.0 in tenths: x + y = 13 gives 0.2.
            const float w = float((x + y) % 11) / 10.0f, full = 1.0f;
            paint.setPointValue(scene, point, rgb);
            weight.setPointValue(scene, point, &w);
            if (onBorder(x, y, side)) edge.setPointValue(scene, point, &full);
        }

    // tags and per-polygon values, quad by quad
    std::vector<std::string> parts;
    for (int band = 0; band < 10; ++band)
        parts.push_back("Band " + std::to_string(band));
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            modeller::PolygonIndex quad = firstQuad + y * side + x;
            scene.setTagText(quad, SURF, (x + y) % 2 ? "Dark" : "Light");
            // As y stays below side, the index stays below 10. At side 1000 rows 0 to 99 fall in
            // band 0; at side 4 only bands 0, 2, 5 and 7 occur.
            scene.setTagText(quad, PART, parts[size_t(y) * 10 / size_t(side)].c_str());
            if (y == 0 || y == side - 1) scene.setTagText(quad, COLR, "Red");
            bool border = onBorder(x, y, side - 1);
            for (uint32_t corner = 0; corner < 4; ++corner) {
                modeller::PointIndex point = scene.cornerPoint(quad, corner);
                normals.setCornerValue(scene, point, quad, up);
                // The four corners get 0.25, 0.5, 0.75 and 1.0, so border quads that share a point
                // give it different values.
                const float crease = 0.25f * float(corner + 1);
                if (border) edge.setCornerValue(scene, point, quad, &crease);
            }
        }
    return object;
}

uint32_t addPolygonRow(modeller::Scene &scene, int polygons, int corners)
{
    uint32_t object = scene.addObject("polygons.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    std::vector<modeller::PointIndex> points(size_t(corners), modeller::kNoPoint);
    // The points buffer is refilled for each polygon with newly added points, so neighbours share
    // none. Radius 1 and a step of 2.2 leave a gap of 0.2 between them.
    for (int p = 0; p < polygons; ++p) {
        for (int c = 0; c < corners; ++c) {
            const double turn = 2 * std::numbers::pi * c / corners;
            points[size_t(c)] =
                scene.addPoint(object, layer, {float(2.2 * p + std::cos(turn)), float(std::sin(turn)), 0.0f});
        }
        scene.addPolygon(object, layer, FACE, points);
    }
    return object;
}

// The object index is dropped: in a fresh host the grid is the only object, and callers address it
// as 0.
std::unique_ptr<modeller::Host> gridHost(int side, bool curved)
{
    return hostWith([&](modeller::Scene &scene) { addGrid(scene, side, curved); });
}

std::unique_ptr<modeller::Host> referenceGrid(int side)
{
    return hostWith([&](modeller::Scene &scene) { addReferenceGrid(scene, side); });
}

}  // namespace bench
