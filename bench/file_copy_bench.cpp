// Reading the reference file and writing it again, as `tessivane run FILE -o OUT` does, next to
// copying the file's bytes to a new file through a buffer, timed in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "compare.h"
#include "engine/object_file.h"
#include "modeller/formats/object_formats.h"
#include "reference_benchmarks.h"

namespace bench {

namespace {

// The plain copy a user could make instead: the bytes read and written in blocks of 1 MiB.
bool copyBytes(const std::string &from, const std::string &to)
{
    std::FILE *in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE *out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    std::vector<char> block(1 << 20);
    while (ok) {
        size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0) break;
        ok = std::fwrite(block.data(), 1, got, out) == got;
    }
    ok = ok && !std::ferror(in);
    if (out && std::fclose(out) != 0) ok = false;
    std::fclose(in);
    return ok;
}

void readWriteAgainstCopy(benchmark::State &state, ReferenceFiles &files)
{
    std::string error;
    std::string path = files.file(static_cast<int>(state.range(0)), error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string written = files.scratch("read-write.lwo"), copied = files.scratch("copy.lwo");
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        // each side writes a new file, not one that is there already
        std::remove(written.c_str());
        std::remove(copied.c_str());
        modeller::Scene scene;
        uint32_t object = 0;
        modeller::ObjectFileError failure;
        std::string notWritten;
        bool ok = false;
        double seconds = secondsOf([&] {
            ok = modeller::readObjectFile(scene, path, object, failure) &&
                 engine::writeObjectFile(scene, object, written, notWritten);
        });
        if (!ok) {
            state.SkipWithError((notWritten.empty() ? failure.message() : notWritten).c_str());
            break;
        }
        anchor += secondsOf([&] { ok = copyBytes(path, copied); });
        if (!ok) {
            state.SkipWithError("cannot copy the reference file");
            break;
        }
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    reportAgainst(state, "copy", ours, anchor);
}

}  // namespace

void registerFileCopy(ReferenceFiles &files)
{
    registerComparison("readWriteAgainstCopy", files, readWriteAgainstCopy);
}

}  // namespace bench
