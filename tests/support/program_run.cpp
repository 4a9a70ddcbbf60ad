/*
 * Runs the program in-process with its streams captured in strings, inside a folder that SetUp
 * makes once the module fixture is up and TearDown removes before that fixture goes down.
 */
#include "support/program_run.h"

#include <sstream>

#include "cli/program.h"
#include "support/test_files.h"

namespace support {

void ProgramRunTest::SetUp()
{
    ModuleTest::SetUp();
    folder = freshTestFolder(folderPrefix_);
}

void ProgramRunTest::TearDown()
{
    std::filesystem::remove_all(folder);
    ModuleTest::TearDown();
}

std::string ProgramRunTest::sample(const std::string &name)
{
    // copy_file throws when the target exists, so a test can take each sample once.
    std::filesystem::copy_file(kExamples + "/" + name, folder / name);
    return (folder / name).string();
}

int ProgramRunTest::program(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--module", modulePath()});
    std::ostringstream out, err;
    std::istringstream in;
    cli::ProgramIo io{out, err, in, false, "/nonexistent/Tessivane.p"};
    io.programPath = TESSIVANE_PROGRAM;
    int status = cli::runProgram(args, io);
    output = out.str();
    errors = err.str();
    return status;
}

}  // namespace support
