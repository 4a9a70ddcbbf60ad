// Reading costs time in proportion to the number of chunks of a layer: files of one-point PNTS
// chunks, and of POLS, PTAG and VMAD chunks by turns, each of a growing number of chunks. The time
// per chunk stays the same as the count grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "modeller/lwo2/lwo2.h"

namespace {

void put(std::vector<uint8_t> &file, const char *code, std::initializer_list<uint8_t> body)
{
    file.insert(file.end(), code, code + 4);
    const uint32_t size = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<uint8_t>(size >> shift));
    file.insert(file.end(), body);
    if (size % 2) file.push_back(0);
}

// FORM LWO2 with a layer of three points, then `chunks` times what `add` puts.
template <class Add> std::vector<uint8_t> fileOf(int64_t chunks, Add add)
{
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'L', 'W', 'O', '2'};
    put(file, "TAGS", {'D', 0});
    put(file, "LAYR", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put(file, "PNTS", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0x3f, 0x80, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3f, 0x80, 0,    0,    0, 0, 0, 0});
    for (int64_t chunk = 0; chunk < chunks; ++chunk)
        add(file);
    const uint32_t size = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return file;
}

void readChunks(benchmark::State &state, const std::vector<uint8_t> &file)
{
    for (auto _ : state) {
        modeller::Scene scene;
        uint32_t object;
        modeller::ObjectFileError error;
        if (!modeller::readLwo2(scene, file, "chunks.lwo", object, error))
            state.SkipWithError("the file does not read");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void onePointChunks(benchmark::State &state)
{
    readChunks(state, fileOf(state.range(0), [](std::vector<uint8_t> &file) {
                   put(file, "PNTS", {0x3f, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
               }));
}

void polygonTagAndMapChunksByTurns(benchmark::State &state)
{
    readChunks(state, fileOf(state.range(0), [](std::vector<uint8_t> &file) {
                   put(file, "POLS", {'F', 'A', 'C', 'E', 0, 3, 0, 0, 0, 1, 0, 2});
                   put(file, "PTAG", {'S', 'U', 'R', 'F', 0, 0, 0, 0});
                   put(file, "VMAD", {'W', 'G', 'H', 'T', 0, 1, 'W', 0, 0, 0, 0, 0, 0x3f, 0, 0, 0});
               }));
}

BENCHMARK(onePointChunks)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(polygonTagAndMapChunksByTurns)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
