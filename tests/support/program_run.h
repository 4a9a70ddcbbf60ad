// A test that runs the whole program in-process on the suite's module, in a folder of its own,
// and keeps what the program printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/module_test.h"

namespace support {

class ProgramRunTest : public ModuleTest {
protected:
    explicit ProgramRunTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}
    void SetUp() override;
    void TearDown() override;

    // Runs the program on args with the suite's module, no terminal and empty standard input;
    // its standard output lands in output and its standard error in errors.
    int program(std::vector<std::string> args);

    // A copy of a sample object of examples/ in the test's folder, under the same name.
    std::string sample(const std::string &name);

    std::filesystem::path folder;
    std::string output, errors;

private:
    std::string folderPrefix_;
};

}  // namespace support
