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
    std::vector<std::string> shared;  // the arguments every file takes
    std::string outDir;               // run: each file is written there under its own name
    unsigned jobs = 0;                // 0: the number of cores
    bool json = false;
    std::string module;
    bool quiet = false;  // no progress line
};

// The output path of an input in the output folder.
std::string outputInFolder(const std::string &folder, const std::string &input);

// Runs every file and returns the worst (highest) exit status; a child ended by a signal counts
// as kExitChildSignalled, one that could not be started or did not exit otherwise as kExitFile. A batch that takes a while shows on a terminal which file it
// waits for, as a single run shows its steps.
int runBatch(const BatchPlan &plan, ProgramIo &io);

}  // namespace cli
