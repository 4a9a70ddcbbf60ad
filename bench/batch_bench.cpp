// Many files at once: `tessivane run` over 100 copies of examples/tile.lwo, each file in its own
// process, with -j (one file per core) against -j 1 in the same iteration; "ratio" is how many
// times faster the parallel batch finishes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"

namespace {

namespace fs = std::filesystem;

// Each iteration runs the batch twice, so 100 copies make 200 file runs per iteration and 600 over
// the three iterations.
constexpr int kFiles = 100;

double batchSeconds(const std::vector<std::string> &inputs, const fs::path &out, const char *jobs)
{
    std::vector<std::string> args = {"--module", TESSIVANE_MODULE_PATH, "run"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--select", "pol:all", "FixMirrorEdgeWgt", "--answer", "Smooth", "Set_NORM", "--out-dir",
                             out.string(), "--base", out.parent_path().string(), "-j", jobs});
    auto start = std::chrono::steady_clock::now();
    // a whole batch, which removes its own children's temporary files: none is removed for it here
    cli::ChildOutput done = cli::ChildProcess(TESSIVANE_PROGRAM_PATH, args, {}).wait();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done.status != 0) throw std::runtime_error("the batch failed: " + done.err);
    return seconds;
}

void BM_BatchOfTilesParallelAgainstOneAtATime(benchmark::State &state)
{
    fs::path folder = fs::temp_directory_path() / ("tessivane-batch-" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "out");
    std::vector<std::string> inputs;
    for (int i = 0; i < kFiles; ++i) {
        // Each copy needs its own name, since copy_file throws when the target exists.
        fs::path copy = folder / ("tile-" + std::to_string(i) + ".lwo");
        fs::copy_file(TESSIVANE_EXAMPLES_DIR "/tile.lwo", copy);
        inputs.push_back(copy.string());
    }
    double serial = 0, parallel = 0;
    for (auto _ : state) {
        serial += batchSeconds(inputs, folder / "out", "1");
        parallel += batchSeconds(inputs, folder / "out", "0");
    }
    fs::remove_all(folder);
    state.counters["files"] = kFiles;
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.counters["j1_s"] = serial / double(state.iterations());
    state.counters["j_s"] = parallel / double(state.iterations());
    // The ratio is taken over the sums: 12 s serial against 3 s parallel gives 4. The library's
    // own time covers both batches together, so only the counters tell them apart.
    state.counters["ratio"] = serial / parallel;
}
BENCHMARK(BM_BatchOfTilesParallelAgainstOneAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
