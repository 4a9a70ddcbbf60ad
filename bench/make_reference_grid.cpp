// Writes the reference grid as an LWO2 file: make_reference_grid OUT [SIDE], 1000 x 1000 quads by
// default.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/object_file.h"
#include "grid.h"

int main(int argc, char **argv)
{
    long side = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000;
    if (argc < 2 || argc > 3 || side < 1 || side > 4000) {
        std::fprintf(stderr, "usage: make_reference_grid OUT [SIDE]   (SIDE from 1 to 4000, 1000 by default)\n");
        return 2;
    }
    auto host = bench::referenceGrid(static_cast<int>(side));
    std::string error;
    if (!engine::writeObjectFile(host->scene, 0, argv[1], error)) {
        std::fprintf(stderr, "make_reference_grid: %s\n", error.c_str());
        return 3;
    }
    return 0;
}
