// Set_NORM over a large grid, through the loaded module as the host would run it: the time of
// one run, host calls included, for grids of growing size. The sort and the one binary search
// per corner keep it close to linear in the number of corners.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "grid.h"
#include "modeller/module_loader.h"

namespace {

void setNorm(benchmark::State &state)
{
    std::string error;
    auto module = modeller::ModuleLibrary::load(TESSIVANE_MODULE_PATH, error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    int side = static_cast<int>(state.range(0));
    auto host = bench::gridHost(side, true);
    host->responder = [](const modeller::PanelRecord &) { return modeller::PanelAnswer::withText("Normals"); };
    // one untimed run makes the map, so that every timed run replaces the same values
    if (host->run(*module, "Set_NORM") != 0) {
        state.SkipWithError("Set_NORM failed");
        return;
    }
    host->clearRecords();
    for (auto _ : state) {
        int result = host->run(*module, "Set_NORM");
        if (result != 0) {
            state.SkipWithError("Set_NORM failed");
            break;
        }
        host->clearRecords();
    }
    state.counters["quads"] = double(side) * side;
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// 500 x 500 is the quarter-million-quad mesh; the smaller grids show how the time grows.
BENCHMARK(setNorm)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
