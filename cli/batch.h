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
    std::vector<std::string> outputs;  // run with --out-dir: each input's output, as engine::outputInFolder names it
    unsigned jobs = 0;                // 0: the number of cores
    bool json = false;
    std::string module;
    bool quiet = false;  // no progress line
    std::string viewDir{};  // run: each file's page is written there, with an index of them all
    std::vector<std::string> pages{};  // with viewDir: each input's page, as namePages names it
};

// The arguments of the program that runs one file of the batch: its report is the file's object of
// the batch's, and its output the file's in the output folder.
std::vector<std::string> batchChildArguments(const BatchPlan &plan, size_t file);
// The files the child for a file of the plan writes: its output, page and index row, as it has
// them; its temporary files are made beside them.
std::vector<std::string> batchChildOutputs(const BatchPlan &plan, size_t file);

// Runs every file and returns the worst (highest) exit status; a child ended by a signal counts
// as kExitChildSignalled, one that could not be started or did not exit otherwise as kExitFile.
// A batch that takes a while shows on a terminal which file it waits for, as a single run shows
// its steps.
int runBatch(const BatchPlan &plan, ProgramIo &io);

}  // namespace cli
