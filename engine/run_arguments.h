// The arguments of `tessivane run`: the input, the output, and the steps taken from left to right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "selection.h"

namespace engine {

struct GivenAnswer {
    modeller::PanelAnswer answer;
    std::string given;  // as written, for messages
};

// The foreground layers of --layer: all of them, numbers and ranges from 1, or those of one name.
struct LayerChoice {
    bool all = false;
    std::vector<IndexRange> ranges;  // numbered from 1; a single number is a range of one
    std::string name;                // name=NAME
};

struct Step {
    enum class Kind { Layer, Select, Deselect, Mode, Build, Command };
    Kind kind = Kind::Command;
    std::string given;                 // the step as written, for messages
    LayerChoice layers;                // Layer
    Selector selection;                // Select, Deselect
    int mode = 0;                      // Mode: LWM_MODE_*
    uint32_t build = 0;                // Build
    std::string command;               // Command: the server name
    std::string argument;              //          and the text after '='
    std::vector<GivenAnswer> answers;  //      the --answer values given before it, in order
};

// How a name the run adds to the file is written: as the file's names are (code page 932 when
// they are in it and it holds the name, UTF-8 otherwise), or as --name-encoding says.
enum class NameEncoding { AsTheFile, Utf8, Cp932 };

struct RunPlan {
    std::vector<std::string> inputs;  // "-" is standard input
    std::string output;               // empty: nothing is written; "-" is standard output
    std::string outDir;               // --out-dir: each input is written there, in its folders under --base
    std::string base;                 // --base: the folder the inputs' folders are kept from (default: the current one)
    std::string suffix;               // --suffix: added to each output's name, before its extension
    bool pagesFolder = false;         // --view-dir, taken by the program: its pages keep the folders under --base too
    unsigned jobs = 0;                // -j: files at once; 0 is the number of cores
    bool json = false;
    bool keepGoing = false;   // a failed step does not stop the run, and the output is written all the same
    bool quiet = false;       // no progress line
    bool verbose = false;     // each step's time on standard error
    bool batchChild = false;  // --batch-child: one file of a batch, whose JSON is the file's object alone
    bool allowEmpty = false;  // a selection that selects nothing does not fail the file
    bool rawArguments = false;  // command arguments go to the module as typed, unchecked
    NameEncoding nameEncoding = NameEncoding::AsTheFile;  // --name-encoding
    std::string filesFrom;      // --files-from: a list of further inputs ("-": standard input)
    bool nullSeparated = false;  // --null: the list's paths end in NUL, not a line end
    bool noGlob = false;         // --no-glob: * and ? in the inputs are taken as they are (Windows)
    std::vector<Step> steps;
    std::vector<std::string> shared;  // the arguments every file of a batch takes: all but the inputs and outputs
};

// Reads the arguments after "run" (the program has answered --help already). False with the
// reason in error on a usage fault.
bool parseRunArguments(const std::vector<std::string> &args, RunPlan &plan, std::string &error);

// What holds of the inputs once they are all known: the command line's with their wildcards
// expanded and the list's. parseRunArguments checks it too unless a list is to come.
bool checkRunInputs(const RunPlan &plan, std::string &error);

// The options of run, for "did you mean".
const std::vector<std::string> &runOptions();

// The number of files to run at once for -j N (0: the number of cores); false when N is none.
bool parseJobs(const std::string &text, unsigned &jobs);

}  // namespace engine
