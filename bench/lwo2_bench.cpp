// Reading and writing LWO2 files is linear in the file: over grids of growing size the time per
// polygon stays the same, and the fitted complexity comes out as O(N).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "grid.h"
#include "modeller/lwo2.h"

namespace {

const LWID SURF = lwid("SURF"), WGHT = lwid("WGHT"), TXUV = lwid("TXUV");

// The benchmarks' grid with a surface on each quad, a weight on each point and a per-polygon UV
// value on the first corner of each quad.
std::unique_ptr<modeller::Host> lwo2Grid(int side)
{
    auto host = bench::gridHost(side, false);
    modeller::Scene &scene = host->scene;
    modeller::VMap &weight = scene.addVMap(0, WGHT, "Weight", 1);
    modeller::VMap &uv = scene.addVMap(0, TXUV, "UV", 2);
    for (modeller::PointIndex point = 0; point < scene.pointCount(); ++point) {
        float value = float(point % (side + 1) + point / (side + 1));
        weight.setPointValue(point, &value);
    }
    for (modeller::PolygonIndex quad = 0; quad < scene.polygonCount(); ++quad) {
        int x = int(quad) % side, y = int(quad) / side;
        scene.setTagText(quad, SURF, (x + y) % 2 ? "Dark" : "Light");
        float at[2] = {float(x), float(y)};
        uv.setCornerValue(scene.cornerPoint(quad, 0), quad, at);
    }
    return host;
}

void readGrid(benchmark::State &state)
{
    int side = static_cast<int>(state.range(0));
    auto grid = lwo2Grid(side);
    const modeller::Scene &source = grid->scene;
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
    auto grid = lwo2Grid(side);
    const modeller::Scene &scene = grid->scene;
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

}  // namespace

BENCHMARK(readGrid)->Arg(32)->Arg(128)->Arg(512)->Complexity(benchmark::oN);
BENCHMARK(writeGrid)->Arg(32)->Arg(128)->Arg(512)->Complexity(benchmark::oN);
