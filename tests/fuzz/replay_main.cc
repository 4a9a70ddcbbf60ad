// Replays kept fuzz inputs through a fuzz target without libFuzzer, so that the test suite runs
// them with its own compiler and sanitizers:
//   replay [--module=PATH] FILE_OR_FOLDER...
//   replay [--module=PATH] --expect-fault FILE
// Every file named, and every file in the folders named, goes through LLVMFuzzerTestOneInput in an
// exact-size copy, so that a read past its end is seen. A fault ends the process as it would end
// the fuzzer; finding no input at all is an error, so that a missing corpus cannot pass. With
// --expect-fault the input is one of a fault not fixed yet: the run passes when the harness stops
// on a fault it reports, and fails when the input goes through (the fault is gone) or when a
// sanitizer reports one.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
#ifdef FUZZ_TARGET_INITIALIZES
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
#endif

namespace {

bool readInput(const std::filesystem::path &path, std::vector<uint8_t> &bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The harness reports its faults by abort(); the sanitizers end the process otherwise.
extern "C" void expectedFaultMet(int)
{
    std::fputs("replay: the expected fault was met\n", stderr);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char **argv)
{
#ifdef FUZZ_TARGET_INITIALIZES
    LLVMFuzzerInitialize(&argc, &argv);
#endif

    // the inputs in a fixed order, so that a fault is met the same way every time
    std::vector<std::filesystem::path> inputs;
    bool expectFault = false;
    for (int i = 1; i < argc; ++i) {
        std::string given = argv[i];
        if (given == "--expect-fault") {
            expectFault = true;
            continue;
        }
        if (given.rfind("--", 0) == 0) continue;  // the target's own options
        std::error_code error;
        if (std::filesystem::is_directory(given, error)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(given, error))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(given, error)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", given.c_str());
            return 2;
        }
        if (error) {
            std::fprintf(stderr, "replay: %s: %s\n", given.c_str(), error.message().c_str());
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty() || (expectFault && inputs.size() != 1)) {
        std::fprintf(stderr, "replay: %s\n", inputs.empty() ? "no inputs" : "--expect-fault takes one input");
        return 2;
    }
    if (expectFault) std::signal(SIGABRT, expectedFaultMet);

    for (const std::filesystem::path &input : inputs) {
        std::vector<uint8_t> bytes;
        if (!readInput(input, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.string().c_str());
            return 2;
        }
        std::fprintf(stderr, "replay: %s\n", input.string().c_str());
        // an exact-size block of its own, as libFuzzer hands inputs over
        std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    }
    if (expectFault) {
        std::fprintf(stderr, "replay: %s met no fault: once its fix is in, it belongs with the fixed faults\n",
                     inputs.front().string().c_str());
        return 1;
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
