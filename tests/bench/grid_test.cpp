// The benchmarks' reference grid holds what the benchmarks claim it holds, in the scene and after
// a round trip through the LWO2 writer and reader.
#include <gtest/gtest.h>

#include <vector>

#include "bench/grid.h"
#include "cli/object_info.h"
#include "modeller/formats/object_formats.h"

namespace {

// 4 x 4 quads: 16 border points, 12 border quads, the first and last of four rows coloured.
const char *const kReferenceGrid4 = R"(grid.lwo: 1 layer, 25 points, 16 polygons
  layer 1: 25 points, 16 polygons (FACE 16)
    box (0, 0, 0) to (4, 4, 0.6), pivot (0, 0, 0), no parent
tags:
  SURF: 2 values ("Light" 8, "Dark" 8)
  PART: 4 values ("Band 0" 4, "Band 2" 4, "Band 5" 4, "Band 7" 4)
  COLR: 1 value ("Red" 8)
vertex maps:
  RGB "Paint": dimension 3, 25 point values, 0 polygon values
  WGHT "Weight": dimension 1, 25 point values, 0 polygon values
  WGHT "Edge Weight": dimension 1, 16 point values, 48 polygon values
  NORM "Normals": dimension 3, 0 point values, 64 polygon values
surfaces: none
images: none
)";

TEST(ReferenceGridTest, HoldsItsTagsAndMapsThroughAFile)
{
    auto host = bench::referenceGrid(4);
    EXPECT_EQ(cli::objectInfo(host->scene, 0), kReferenceGrid4);
    for (modeller::PolygonIndex quad{0}; indexValue(quad) < host->scene.polygonCount(); ++quad)
        EXPECT_TRUE(host->scene.polygon(quad).selected) << indexValue(quad);

    std::vector<uint8_t> bytes;
    modeller::ObjectFileError error;
    ASSERT_TRUE(modeller::writeObject(host->scene, 0, bytes, error)) << error.message();
    modeller::Scene read;
    uint32_t object = 0;
    ASSERT_TRUE(modeller::readObject(read, bytes, "grid.lwo", object, error)) << error.message();
    EXPECT_EQ(cli::objectInfo(read, object), kReferenceGrid4);
}

}  // namespace
