// The benchmarks' meshes, built through the scene's own API: a plain grid of quads, and the
// reference grid, which carries what a production object carries on every quad, point and corner.
// The page checks of the viewer make their large object with the same builder.
#pragma once

#include <memory>

#include "modeller/hosting/host.h"

namespace bench {

// Adds an object with one layer of side x side quads and returns it. `curved` lifts the points a
// little so that face normals differ.
uint32_t addGrid(modeller::Scene &scene, int side, bool curved);

// Adds the reference grid: the curved grid with, per quad, a surface (a checkerboard of two) and
// a part (ten bands of rows), a sketch colour on the first and the last row, an RGB map "Paint" and
// a weight map "Weight" on every point, the weight map "Edge Weight" on the border points and per
// polygon on every corner of the border quads, and a normal map "Normals" per polygon on every
// corner. At side 1000 that is 1,002,001 points, 1,000,000 quads and about 144 MB as LWO2.
uint32_t addReferenceGrid(modeller::Scene &scene, int side);

// Adds an object with one layer of `polygons` regular polygons of `corners` corners each, side by
// side along X, each of its own points, and returns it: many-cornered polygons against quads of as
// many corners in all.
uint32_t addPolygonRow(modeller::Scene &scene, int polygons, int corners);

// Either grid alone in a host that keeps no journal, every quad selected.
std::unique_ptr<modeller::Host> gridHost(int side, bool curved);
std::unique_ptr<modeller::Host> referenceGrid(int side);

}  // namespace bench
