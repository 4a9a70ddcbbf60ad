// The `tessivane` program: its subcommands list, info and run, its help and its version, with the
// streams and the terminal passed in so that the whole program can be run in-process.
#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console_output.h"

namespace cli {

struct ProgramIo {
    std::ostream &out;
    std::ostream &err;
    std::istream &in;                              // panel answers typed at the terminal
    bool terminal = false;                         // standard input is a terminal: panels may be asked there
    std::string defaultModule;                     // the module beside the program
    bool errTerminal = false;                      // standard error is a terminal: a long run shows its progress there
    std::chrono::milliseconds progressDelay{500};  // how long a run goes before its progress is shown
    int outFailure = 0;         // the system's reason when a flush of out failed, to tell with the error
    std::string programPath{};  // the program itself, which runs each file of a batch
    // standard input as the system's file, from which the object "-" is read: through the same
    // checked reader as any file, never past its FORM; -1 when there is none
    int inFile = -1;
    bool outHoldsObject = false;  // out took the object or a page, not the report: its failure is told there
    std::string outputEncodingName{};  // TESSIVANE_OUTPUT_ENCODING, which --output-encoding overrides
    // makes out's and err's text, where either is no console, the encoding's (Windows); none in-process
    std::function<void(OutputEncoding out, OutputEncoding err)> encodeText{};
    OutputEncoding outputEncoding = OutputEncoding::Utf8;  // the one chosen
};

// Standard output takes bytes, an object or a page, which no encoding of text may touch.
void keepOutputBytes(ProgramIo &io);

// Runs the program on its arguments (without the program's name) and returns its exit status.
int runProgram(const std::vector<std::string> &args, ProgramIo &io);

}  // namespace cli
