// Writes a row of regular polygons as an LWO2 file, for measuring what many corners per polygon
// cost against quads (bench/page_paint_bench.mjs): make_polygon_row OUT POLYGONS CORNERS.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/object_file.h"
#include "grid.h"

int main(int argc, char **argv)
{
    const long polygons = argc == 4 ? std::strtol(argv[2], nullptr, 10) : 0;
    const long corners = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    if (polygons < 1 || polygons > 1000000 || corners < 3 || corners > 1023 || polygons * corners > 16000000) {
        std::fprintf(stderr, "usage: make_polygon_row OUT POLYGONS CORNERS   (CORNERS from 3 to 1023, at most "
                             "16,000,000 corners in all)\n");
        return 2;
    }
    modeller::Scene scene;
    const uint32_t object = bench::addPolygonRow(scene, int(polygons), int(corners));
    std::string error;
    if (!engine::writeObjectFile(scene, object, argv[1], error)) {
        std::fprintf(stderr, "make_polygon_row: %s\n", error.c_str());
        return 3;
    }
    return 0;
}
