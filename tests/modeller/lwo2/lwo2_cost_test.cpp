// Reading, counting and writing cost in proportion to the file: files made of many tag types or
// maps that each only a few polygons carry, the kind that once took memory and time by the
// square, of polygons of no corners, of values for points off their polygons' corners, or of map
// chunks of one value each, keep the scene's storage and the program's peak memory within a small
// multiple of their size.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modeller/formats/object_formats.h"
#include "modeller/lwo2/lwo2.h"
#include "support/allocation_count.h"
#include "support/costly_files.h"
#include "support/module_test.h"
#include "support/sparse_file.h"
#include "support/test_files.h"

namespace {

using namespace modeller;
using support::MapChunks;
using support::offCornerFile;
using support::onePointChunksFile;
using support::oneValueMapChunksFile;
using support::polygonChunksByTurnsFile;
using support::sparseFile;
using support::zeroCornerFile;
namespace fs = std::filesystem;

TEST(Lwo2Cost, StorageOfFewCarriedTypesAndMapsFollowsTheFile)
{
    // 64,000 polygons; 4,000 tag types and 4,000 maps that one polygon each carries
    std::vector<uint8_t> bytes = sparseFile(64000, 4000, 4000);
    Scene scene;
    uint32_t object;
    ObjectFileError error;
    ASSERT_TRUE(readLwo2(scene, bytes, "sparse.lwo", object, error)) << error.message();
    size_t storage = 0;
    for (const TagColumn &column : scene.tagColumns())
        storage += column.values.bytes();
    for (const VMap &map : scene.object(object).vmaps)
        storage += map.points().bytes() + map.corners().bytes();
    EXPECT_EQ(scene.tagColumns().size(), 4000u);
    EXPECT_EQ(scene.object(object).vmaps.size(), 4000u);
    // one value per type or map; a column or map per polygon would be gigabytes
    EXPECT_LT(storage, 8 * bytes.size()) << storage << " bytes of values for a file of " << bytes.size();

    std::vector<uint8_t> written;
    ASSERT_TRUE(writeObject(scene, object, written, error)) << error.message();
    EXPECT_EQ(written.size(), bytes.size() + 26 + 32);  // the same chunks, a LAYR for the implied layer and a BBOX
}

#ifndef _WIN32
// A layer read a chunk at a time grows its lists by a share of what they hold: grown to the exact
// new size at each chunk, they would be moved at every chunk, allocating in all the square of the
// chunk count (gigabytes here) for a file of a few hundred kilobytes.
TEST(Lwo2Cost, ReadingManySmallChunksAllocatesInProportionToTheFile)
{
    struct Shape {
        const char *name;
        std::vector<uint8_t> (*file)(uint32_t chunks);
    };
    for (const Shape &shape : {Shape{"one-point PNTS chunks", onePointChunksFile},
                               Shape{"POLS, PTAG and VMAD chunks by turns", polygonChunksByTurnsFile}}) {
        SCOPED_TRACE(shape.name);
        std::vector<uint8_t> bytes = shape.file(40000);
        Scene scene;
        uint32_t object;
        ObjectFileError error;
        const uint64_t before = support::bytesAllocated();
        ASSERT_TRUE(readLwo2(scene, bytes, "chunks.lwo", object, error)) << error.message();
        const uint64_t allocated = support::bytesAllocated() - before;
        EXPECT_GT(allocated, bytes.size()) << "the allocations are not counted";
        EXPECT_LT(allocated, 32 * bytes.size()) << allocated << " bytes allocated reading " << bytes.size();
    }
}

// The program's own peak memory, as the system counts it for a finished child. The child is
// spawned, not forked: a forked child counts the pages it shares with this test program, however
// briefly, in its peak.
long peakKilobytes(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(Lwo2Cost, ProgramPeakMemoryFollowsTheFile)
{
    fs::path folder = fs::temp_directory_path() / ("lwo2_cost_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string input = (folder / "input.lwo").string(), output = (folder / "out.lwo").string();
    std::string program = (fs::path(support::modulePath()).parent_path() / "tessivane").string();
    // the program's own memory, as this build makes it (sanitizers add much), from a file of a few bytes
    std::string small = (folder / "small.lwo").string();
    std::vector<uint8_t> tiny = sparseFile(1, 0, 0);
    support::writeFileBytes(small, tiny);
    long baseline = peakKilobytes({program, "info", small});
    ASSERT_GT(baseline, 0) << "the program failed";

    // the address sanitizer shadows every byte with an eighth more and holds freed blocks a while,
    // so its builds have an allowance of their own
#ifdef __SANITIZE_ADDRESS__
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        long timesTheFile, sanitizedTimesTheFile;  // the peak allowed over the baseline
    };
    const Case cases[] = {
        // a map's stores are made by its first value, each a block of its own, which the address
        // sanitizer pads on both sides
        {"many tag types and maps that one polygon each carries", sparseFile(64000, 8000, 2000), 64, 128},
        // a polygon's record and its place in its layer's list, 28 bytes, are the floor: 14 times
        // its two bytes, and the file's own pages one time more
        {"polygons of no corners", zeroCornerFile(1500000), 16, 32},
        // a value's key and number in the map and the writer's entry for it: 6.6 times the file
        {"values off their polygons' corners", offCornerFile(256, 1600), 8, 16},
        // a map of one value is its record in the scene, its record in the file's layout and the
        // reader's index of it by name: about 20 times a chunk of 28 or 30 bytes
        {"VMAP chunks of a map each", oneValueMapChunksFile(MapChunks::PointMaps, 110000), 32, 64},
        {"VMAD chunks of a map each", oneValueMapChunksFile(MapChunks::PolygonMaps, 100000), 32, 64},
        // a chunk that continues a map adds its value to the map's record
        {"VMAP chunks of one map", oneValueMapChunksFile(MapChunks::OnePointMap, 140000), 16, 32},
        {"VMAD chunks of one map", oneValueMapChunksFile(MapChunks::OnePolygonMap, 130000), 16, 32},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        support::writeFileBytes(input, test.bytes);
        const long times = sanitized ? test.sanitizedTimesTheFile : test.timesTheFile;
        const long allowance = baseline + long(test.bytes.size() / 1024) * times;  // kilobytes
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{program, "info", input}, {program, "run", input, "-o", output}}) {
            SCOPED_TRACE(arguments[1]);
            long peak = peakKilobytes(arguments);
            ASSERT_GT(peak, 0) << "the program failed";
            EXPECT_LT(peak, allowance) << peak << " KB for a file of " << test.bytes.size() << " bytes; " << baseline
                                       << " KB for a file of " << tiny.size();
        }
    }
    fs::remove_all(folder);
}
#endif

}  // namespace
