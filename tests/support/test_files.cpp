/*
 * Reads and writes whole files in binary mode, so line ends pass unchanged, and makes the
 * temporary folders tests work in.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace support {

namespace fs = std::filesystem;

const std::string kExamples = TESSIVANE_EXAMPLES_DIR;

std::string fileBytes(const fs::path &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFileBytes(const fs::path &path, std::span<const uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path freshTestFolder(const std::string &prefix)
{
    // current_test_info is null outside a running test, so call this only from within one.
    fs::path folder = fs::temp_directory_path() / (prefix + "-" + std::to_string(std::random_device()()) + "-" +
                                                   testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace support
