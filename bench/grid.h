// The benchmarks' mesh: a grid of side x side quads in one layer, every quad selected, in a host
// that keeps no journal.
#pragma once

#include <memory>
#include <vector>

#include "modeller/host.h"

namespace bench {

// `curved` lifts the points a little so that face normals differ.
inline std::unique_ptr<modeller::Host> gridHost(int side, bool curved)
{
    auto host = std::make_unique<modeller::Host>();
    host->journaling = false;
    modeller::Scene &scene = host->scene;
    uint32_t object = scene.addObject("grid.lwo");
    uint32_t layer = scene.addLayer(object, 0);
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
    return host;
}

}  // namespace bench
