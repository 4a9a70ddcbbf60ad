// The headless modeller's per-element operations cost the same on a small and on a large mesh:
// each benchmark runs over grids of growing size and reports the time per operation.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid.h"
#include "modeller/hosting/host.h"

namespace {

const LWID COLR = lwid("COLR"), NORM = lwid("NORM");

// Writes a tag on one quad and reads it back, moving to the next quad each time and wrapping at
// the end, so the work spreads over the whole mesh. The edit is opened before the loop and closed
// after it, which keeps both out of the time per operation.
void tagWrites(benchmark::State &state)
{
    auto host = bench::gridHost(static_cast<int>(state.range(0)), false);
    MeshEditOp *edit = host->beginEdit(2);
    uint32_t count = host->scene.polygonCount(), i = 0;
    for (auto _ : state) {
        LWPolID pol = host->scene.polygonHandle(modeller::PolygonIndex{i++ % count});
        // The index has already been advanced here, so quad 0 gets "Red" and quad 1 null. The quad
        // counts are even, so later passes repeat the same choice.
        edit->polTag(edit->state, pol, COLR, (i & 1) ? "Red" : nullptr);
        benchmark::DoNotOptimize(edit->polyTag(edit->state, pol, COLR));
    }
    edit->done(edit->state, EDERR_NONE, 0);
}

void cornerValueWrites(benchmark::State &state)
{
    auto host = bench::gridHost(static_cast<int>(state.range(0)), false);
    host->scene.addVMap(0, NORM, "normals", 3);  // a map must exist to be selected for the reads
    MeshEditOp *edit = host->beginEdit(2);
    // The write names its map by type and name, but the read takes no map, so it depends on this
    // selection.
    if (!edit->pointVSet(edit->state, nullptr, NORM, "normals")) {
        state.SkipWithError("no map to read back from");
        return;
    }
    uint32_t count = host->scene.polygonCount(), i = 0;
    const float up[3] = {0, 0, 1};
    float value[3];
    for (auto _ : state) {
        modeller::PolygonIndex polygon{i++ % count};
        LWPolID pol = host->scene.polygonHandle(polygon);
        // Only the first corner of each quad is written and read.
        LWPntID pnt = host->scene.corners(polygon)[0];
        edit->pntVPMap(edit->state, pnt, pol, NORM, "normals", 3, up);
        benchmark::DoNotOptimize(edit->pointVPGet(edit->state, pnt, pol, value));
    }
    edit->done(edit->state, EDERR_NONE, 0);
}

void polygonInfo(benchmark::State &state)
{
    auto host = bench::gridHost(static_cast<int>(state.range(0)), false);
    MeshEditOp *edit = host->beginEdit(2);
    uint32_t count = host->scene.polygonCount(), i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            edit->polyInfo(edit->state, host->scene.polygonHandle(modeller::PolygonIndex{i++ % count})));
    }
    edit->done(edit->state, EDERR_NONE, 0);
}

// The arguments are sides: 1,024, 65,536 and 1,048,576 quads. A cost that does not depend on mesh
// size shows as similar times across this 1024-fold growth.
BENCHMARK(tagWrites)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(cornerValueWrites)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(polygonInfo)->Arg(32)->Arg(256)->Arg(1024);

}  // namespace
