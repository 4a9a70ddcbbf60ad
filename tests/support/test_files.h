// Files for tests that run the program: whole-file reads, and a folder of each test's own.
#pragma once

#include <filesystem>
#include <string>

namespace support {

std::string fileBytes(const std::filesystem::path &path);

// A new, empty folder for the running test. The suite runs against both modules at once, so each
// run's folder is named by a random number as well as by the test.
std::filesystem::path freshTestFolder(const std::string &prefix);

}  // namespace support
