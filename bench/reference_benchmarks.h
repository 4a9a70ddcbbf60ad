// The benchmarks that work on the reference files. main registers them with the files of its run,
// so that each file is made once however many benchmarks read it.
#pragma once

#include <benchmark/benchmark.h>

#include "reference_files.h"

namespace bench {

// 1000 x 1000 quads: the grid the comparisons with other libraries run on.
constexpr int kReferenceSide = 1000;

// Registers a comparison on the reference grid: timed by hand, five iterations, in milliseconds.
template <class Compare> void registerComparison(const char *name, ReferenceFiles &files, Compare compare)
{
    benchmark::RegisterBenchmark(name, [&files, compare](benchmark::State &state) { compare(state, files); })
        ->Arg(kReferenceSide)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
}

void registerAssimpRead(ReferenceFiles &files);
void registerOpenMeshNormals(ReferenceFiles &files);
void registerFileCopy(ReferenceFiles &files);
void registerPerQuad(ReferenceFiles &files);

}  // namespace bench
