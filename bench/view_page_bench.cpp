// Writing the page of `tessivane view` for the 1000 x 1000 reference grid, next to writing the same
// object as LWO2 in the same run: both go to a file through a temporary file and a rename. The
// counter page/LWO2 is the ratio of the two times, at most 2 by design.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/object_file.h"
#include "grid.h"
#include "viewer/view_page.h"

namespace {

namespace fs = std::filesystem;

void viewPageNextToLwo2(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    modeller::Scene scene;
    const uint32_t object = bench::addReferenceGrid(scene, side);
    const fs::path folder = fs::temp_directory_path() / "tessivane-view-page-bench";
    fs::create_directories(folder);
    const std::string page = (folder / "grid.html").string(), lwo2 = (folder / "grid.lwo").string();
    using Clock = std::chrono::steady_clock;
    Clock::duration pageTime{}, lwo2Time{};
    modeller::OutputError error;
    std::string notWritten;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!viewer::writeViewPage(scene, object, {}, page, error)) state.SkipWithError(error.message().c_str());
        const Clock::time_point between = Clock::now();
        if (!engine::writeObjectFile(scene, object, lwo2, notWritten)) state.SkipWithError(notWritten.c_str());
        pageTime += between - start;
        lwo2Time += Clock::now() - between;
    }
    state.counters["page/LWO2"] = std::chrono::duration<double>(pageTime) / std::chrono::duration<double>(lwo2Time);
    state.counters["page MB"] = double(fs::file_size(page)) / 1e6;
    state.counters["LWO2 MB"] = double(fs::file_size(lwo2)) / 1e6;
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(viewPageNextToLwo2)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
