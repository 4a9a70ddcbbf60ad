// The benchmarks' mesh: a grid of side x side quads in one layer, every quad selected.
#pragma once

#include <vector>

#include "modeller/scene.h"

namespace bench {

// `curved` lifts the points a little so that face normals differ.
inline void addQuadGrid(modeller::Scene &scene, uint32_t object, uint32_t layer, int side, bool curved)
{
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            scene.addPoint(object, layer, {float(x), float(y), curved ? float((x * y) % 7) * 0.1f : 0.0f});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            modeller::PointIndex a = y * (side + 1) + x;
            std::vector<modeller::PointIndex> corners = {a, a + 1, a + side + 2, a + side + 1};
            modeller::PolygonIndex quad = scene.addPolygon(object, layer, lwid("FACE"), corners);
            scene.polygon(quad).selected = true;
        }
}

}  // namespace bench
