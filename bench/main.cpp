// The benchmark program: Google Benchmark's own main, with the reference files of the run made in
// one temporary folder that goes when the run ends.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "reference_benchmarks.h"

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::ReferenceFiles files;
    if (!files.ready()) {
        std::fprintf(stderr, "tessivane_bench: cannot make a temporary folder for the reference files\n");
        return 1;
    }
    bench::registerAssimpRead(files);
    bench::registerOpenMeshNormals(files);
    bench::registerFileCopy(files);
    bench::registerPerQuad(files);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
