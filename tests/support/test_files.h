// Files for tests that read and write them: whole-file reads and writes, and a folder of each
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace support {

// The folder of the sample objects, examples/.
extern const std::string kExamples;

std::string fileBytes(const std::filesystem::path &path);

// Makes the file at `path` hold `bytes` and nothing else.
void writeFileBytes(const std::filesystem::path &path, std::span<const uint8_t> bytes);

// A new, empty folder for the running test. The suite runs against both modules at once, so each
// run's folder is named by a random number as well as by the test.
std::filesystem::path freshTestFolder(const std::string &prefix);

// A test that works in a fresh folder of its own, removed with all it holds when the test ends.
class FolderTest : public testing::Test {
protected:
    explicit FolderTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}
    void SetUp() override { folder = freshTestFolder(folderPrefix_); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;

private:
    std::string folderPrefix_;
};

}  // namespace support
