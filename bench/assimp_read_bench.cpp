// Reading the reference file next to Assimp's import of the same file, without post-processing:
// what a user would otherwise pick to read it, timed in the same iterations.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include "compare.h"
#include "modeller/formats/object_formats.h"
#include "reference_benchmarks.h"

namespace bench {

namespace {

uint64_t importedFaces(const aiScene &imported)
{
    uint64_t faces = 0;
    for (unsigned mesh = 0; mesh < imported.mNumMeshes; ++mesh)
        faces += imported.mMeshes[mesh]->mNumFaces;
    return faces;
}

void readAgainstAssimp(benchmark::State &state, ReferenceFiles &files)
{
    std::string error;
    std::string path = files.file(static_cast<int>(state.range(0)), error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Assimp::Importer importer;
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        modeller::Scene scene;
        uint32_t object = 0;
        modeller::ObjectFileError read;
        bool ok = false;
        double seconds = secondsOf([&] { ok = modeller::readObjectFile(scene, path, object, read); });
        if (!ok) {
            state.SkipWithError(read.message().c_str());
            break;
        }
        const aiScene *imported = nullptr;
        anchor += secondsOf([&] { imported = importer.ReadFile(path, 0); });
        // the same work on both sides: every polygon imported
        if (!imported || importedFaces(*imported) != scene.polygonCount()) {
            state.SkipWithError(imported ? "Assimp imported another number of faces" : importer.GetErrorString());
            break;
        }
        importer.FreeScene();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    reportAgainst(state, "assimp", ours, anchor);
}

}  // namespace

void registerAssimpRead(ReferenceFiles &files)
{
    registerComparison("readAgainstAssimp", files, readAgainstAssimp);
}

}  // namespace bench
