// One file's run: the object read into a host of its own, the steps taken on it, then its page and
// its output written when every step went through (or the run keeps going). The program runs each
// file so, alone or as one file of a batch, and so does the Python package's batch.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modeller/io/output_file.h"
#include "modeller/loader/module_loader.h"
#include "report.h"
#include "run_arguments.h"
#include "step_runner.h"

namespace engine {

// Where the object goes: a file opened before any work, so that a run that could not write it is
// refused at once, with the error it was opened with (which the file fills as it fails), or
// standard output for "-"; nowhere when path is empty.
struct ObjectOutput {
    std::string path;
    modeller::OutputFile *file = nullptr;
    const modeller::OutputError *fileError = nullptr;
    std::ostream *standardOutput = nullptr;
};

struct FileRun {
    std::string input;         // "-" reads standardInput
    int standardInput = -1;
    std::string page;          // empty: no page; "-" streams it to pageOutput
    std::ostream *pageOutput = nullptr;
    ObjectOutput output;
};

// Runs the plan's steps on the file and fills the report: its steps, whether the output was
// written, and its status and error. A failed allocation of the host's ends the file's work with
// kExitOutOfMemory, naming the phase it was in. pageWritten tells whether the page was. False
// when the object could not be read, with the report's status and error saying why.
bool runFile(const modeller::ModuleLibrary &module, const RunPlan &plan, FileRun &run, const RunFace &face,
             RunReport &report, bool &pageWritten);

// The outputs of --out-dir, one per input, named before anything runs: several files must not be
// read from one standard input, nor written over each other, nor over another input; nor may
// alsoWritten (the other files the run writes: a batch's pages and their index) be an input.
// False with the reason otherwise.
bool nameOutputs(const RunPlan &plan, const std::vector<std::string> &alsoWritten, std::vector<std::string> &outputs,
                 std::string &error);

}  // namespace engine
