// Reading, writing and the commands over every polygon of the reference grid at 10^4, 10^5 and
// 10^6 quads. The counters give the time per quad at each size (ns_1e4, ns_1e5, ns_1e6) and the
// largest size's time per quad as a percentage of the smallest's (pct_of_1e4): 100 is a cost that
// grows with the mesh and no faster. Every iteration does about 10^6 quads of work at each size,
// so the small grids are run as many times as it takes to weigh as much as the large one.
#include <benchmark/benchmark.h>

#include <array>

#include "commands.h"
#include "compare.h"
#include "engine/object_file.h"
#include "modeller/formats/object_formats.h"
#include "reference_benchmarks.h"

namespace bench {

namespace {

struct GridSize {
    int side;
    int runs;  // per iteration: runs x side x side is about 10^6
    const char *counter;
};
constexpr std::array<GridSize, 3> kSizes = {{{100, 100, "ns_1e4"}, {316, 10, "ns_1e5"}, {kReferenceSide, 1, "ns_1e6"}}};

enum class Kind { Read, Write, Command };

struct Work {
    const char *name;
    Kind kind;
    const char *answer = nullptr;      // for the command's panel
    const char *pick = nullptr;        // a command run first, untimed, to choose a map
    const char *pickAnswer = nullptr;  // for its panel
};

// The commands run as the command line would run them on the file with --select pol:all; Set_NORM
// makes a new map, as `--answer Smooth Set_NORM` does.
const Work kWorks[] = {
    {"read", Kind::Read},
    {"write", Kind::Write},
    {"Set_NORM", Kind::Command, "Smooth"},
    {"Clear_NORM", Kind::Command, "Normals"},
    {"Copy_VertCol", Kind::Command, nullptr, "CpyVC_RGBMap", "Paint"},
    {"FixMirrorEdgeWgt", Kind::Command},
    {"Copy_PTag", Kind::Command},
    {"Clear_SketchCol", Kind::Command},
};

// One run of the work on a fresh copy of the file's object: the seconds of the work alone, or a
// negative number with the reason in error.
double timeOnce(const Work &work, const std::string &path, const std::string &output,
                const modeller::ModuleLibrary *module, std::string &error)
{
    modeller::ObjectFileError failure;
    bool ok = false;
    if (work.kind == Kind::Read) {
        modeller::Scene scene;
        uint32_t object = 0;
        double seconds = secondsOf([&] { ok = modeller::readObjectFile(scene, path, object, failure); });
        if (ok) return seconds;
        error = failure.message();
        return -1;
    }
    auto host = loadedHost(path, error);
    if (!host) return -1;
    if (work.kind == Kind::Write) {
        double seconds = secondsOf([&] { ok = engine::writeObjectFile(host->scene, host->currentObject, output, error); });
        return ok ? seconds : -1;
    }
    if (work.pick && !runCommand(*host, *module, work.pick, work.pickAnswer, error)) return -1;
    host->clearRecords();
    double seconds = secondsOf([&] { ok = runCommand(*host, *module, work.name, work.answer, error); });
    if (!ok) return -1;
    // a command that found nothing to do would time nothing worth knowing
    if (host->changes.empty()) {
        error = std::string(work.name) + " changed nothing";
        return -1;
    }
    return seconds;
}

void perQuad(benchmark::State &state, const Work &work, ReferenceFiles &files)
{
    std::string error;
    std::array<std::string, kSizes.size()> paths;
    for (size_t size = 0; size < kSizes.size(); ++size) {
        paths[size] = files.file(kSizes[size].side, error);
        if (paths[size].empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    std::unique_ptr<modeller::ModuleLibrary> module;
    if (work.kind == Kind::Command && !(module = shippedModule(error))) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string output = files.scratch(std::string(work.name) + "-out.lwo");

    std::array<double, kSizes.size()> seconds{};
    for (auto _ : state) {
        double iteration = 0;
        for (size_t size = 0; size < kSizes.size() && error.empty(); ++size)
            for (int run = 0; run < kSizes[size].runs && error.empty(); ++run) {
                double once = timeOnce(work, paths[size], output, module.get(), error);
                seconds[size] += once;
                iteration += once;
            }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(iteration);
    }
    if (state.iterations() == 0 || !error.empty()) return;

    std::array<double, kSizes.size()> nanoseconds{};
    for (size_t size = 0; size < kSizes.size(); ++size) {
        double quads = double(state.iterations()) * kSizes[size].runs * kSizes[size].side * kSizes[size].side;
        nanoseconds[size] = 1e9 * seconds[size] / quads;
        state.counters[kSizes[size].counter] = nanoseconds[size];
    }
    state.counters["pct_of_1e4"] = 100.0 * nanoseconds.back() / nanoseconds.front();
}

}  // namespace

void registerPerQuad(ReferenceFiles &files)
{
    for (const Work &work : kWorks)
        benchmark::RegisterBenchmark((std::string("perQuad/") + work.name).c_str(),
                                     [&work, &files](benchmark::State &state) { perQuad(state, work, files); })
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
