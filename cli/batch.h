// Many files at once: `run A.lwo B.lwo ... --out-dir DIR` and `info A.lwo B.lwo ...`. The module
// keeps state between commands (the chosen colour map), so files must not share one loaded
// module: each file runs in a child process of the program, up to N at a time, and the reports
// are printed in the order the files were given.
#pragma once

#include <string>
#include <vector>

#include "program.h"

namespace cli {

struct BatchPlan {
    std::string subcommand;  // "run" or "info"
    std::vector<std::string> inputs;
    std::vector<std::string> shared;   // the arguments every file takes
    std::vector<std::string> outputs;  // run with --out-dir: each input's output, as outputInFolder names it
    unsigned jobs = 0;                // 0: the number of cores
    bool json = false;
    std::string module;
    bool quiet = false;  // no progress line
    std::string viewDir{};  // run: each file's page is written there, with an index of them all
};

// Where --out-dir writes each input: the folder, and what shapes the names in it.
struct OutputNaming {
    std::string folder;
    std::string base;    // the input's folders are kept from here; empty: the current folder
    std::string suffix;  // added to the file's name, before its extension
};

// The output path of an input: its folders relative to the base kept under the output folder, and
// its name with the suffix. False with the reason when the input lies outside the base.
bool outputInFolder(const OutputNaming &naming, const std::string &input, std::string &output, std::string &error);

// Makes the folders the outputs go to, the output folder included; false with the system's reason.
bool makeOutputFolders(const std::vector<std::string> &outputs, std::string &error);

// The arguments of the program that runs one file of the batch: its report is the file's object of
// the batch's, and its output the file's in the output folder.
std::vector<std::string> batchChildArguments(const BatchPlan &plan, size_t file);

// Runs every file and returns the worst (highest) exit status; a child that could not be started
// or did not exit counts as kExitFile. A batch that takes a while shows on a terminal which file it
// waits for, as a single run shows its steps.
int runBatch(const BatchPlan &plan, ProgramIo &io);

}  // namespace cli
