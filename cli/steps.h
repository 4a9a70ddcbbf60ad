// The arguments of `tessivane run`: the input, the output, and the steps taken from left to right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeller/host.h"
#include "selection.h"

namespace cli {

struct GivenAnswer {
    modeller::PanelAnswer answer;
    std::string given;  // as written, for messages
};

struct Step {
    enum class Kind { Layer, Select, Deselect, Mode, Build, Command };
    Kind kind = Kind::Command;
    std::string given;                 // the step as written, for messages
    std::vector<int> layers;           // Layer: modeller layer numbers, from 1
    Selector selection;                // Select, Deselect
    int mode = 0;                      // Mode: LWM_MODE_*
    uint32_t build = 0;                // Build
    std::string command;               // Command: the server name
    std::string argument;              //          and the text after '='
    std::vector<GivenAnswer> answers;  //      the --answer values given before it, in order
};

struct RunPlan {
    std::string input;
    std::string output;  // empty: nothing is written
    bool json = false;
    bool keepGoing = false;  // a failed step does not stop the run, and the output is written all the same
    bool quiet = false;      // no progress line
    bool verbose = false;    // each step's time on standard error
    std::vector<Step> steps;
};

// Reads the arguments after "run" (the program has answered --help already). False with the
// reason in error on a usage fault.
bool parseRunArguments(const std::vector<std::string> &args, RunPlan &plan, std::string &error);

}  // namespace cli
