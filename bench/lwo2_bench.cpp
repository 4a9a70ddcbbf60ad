// Reading and writing LWO2 files is linear in the file: over grids of growing size the time per
// polygon stays the same, and the fitted complexity comes out as O(N).
#include <benchmark/benchmark.h>

#include <vector>

#include "modeller/lwo2.h"

namespace {

const LWID FACE = lwid("FACE"), SURF = lwid("SURF"), WGHT = lwid("WGHT"), TXUV = lwid("TXUV");

// A grid of side x side quads with a surface on each, a weight on each point and a per-polygon
// UV value on one corner of each quad.
void buildGrid(modeller::Scene &scene, int side)
{
    uint32_t object = scene.addObject("grid.lwo");
    uint32_t layer = scene.addLayer(object, 0);
    modeller::VMap &weight = scene.addVMap(object, WGHT, "Weight", 1);
    modeller::VMap &uv = scene.addVMap(object, TXUV, "UV", 2);
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            float value = float(x + y);
            weight.setPointValue(scene.addPoint(object, layer, {float(x), float(y), 0}), &value);
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            modeller::PointIndex a = y * (side + 1) + x;
            std::vector<modeller::PointIndex> corners = {a, a + 1, a + side + 2, a + side + 1};
            modeller::PolygonIndex quad = scene.addPolygon(object, layer, FACE, corners);
            scene.setTagText(quad, SURF, (x + y) % 2 ? "Dark" : "Light");
            float at[2] = {float(x), float(y)};
            uv.setCornerValue(a, quad, at);
        }
}

void readGrid(benchmark::State &state)
{
    int side = static_cast<int>(state.range(0));
    modeller::Scene source;
    buildGrid(source, side);
    std::vector<uint8_t> bytes;
    modeller::Lwo2Error error;
    if (!modeller::writeLwo2(source, 0, bytes, error)) state.SkipWithError(error.message().c_str());
    for (auto _ : state) {
        modeller::Scene scene;
        uint32_t object;
        if (!modeller::readLwo2(scene, bytes, "grid.lwo", object, error)) state.SkipWithError(error.message().c_str());
        benchmark::DoNotOptimize(scene.polygonCount());
    }
    state.SetComplexityN(int64_t(side) * side);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void writeGrid(benchmark::State &state)
{
    int side = static_cast<int>(state.range(0));
    modeller::Scene scene;
    buildGrid(scene, side);
    std::vector<uint8_t> bytes;
    modeller::Lwo2Error error;
    for (auto _ : state) {
        if (!modeller::writeLwo2(scene, 0, bytes, error)) state.SkipWithError(error.message().c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(int64_t(side) * side);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(readGrid)->Arg(32)->Arg(128)->Arg(512)->Complexity(benchmark::oN);
BENCHMARK(writeGrid)->Arg(32)->Arg(128)->Arg(512)->Complexity(benchmark::oN);
