// The exit statuses of the program, as --help and the README document them.
#pragma once

namespace engine {

enum ExitStatus : int {
    kExitOk = 0,               // every step went through and the output, if asked for, was written
    kExitCommandFailed = 1,    // a command returned non-zero
    kExitUsage = 2,            // bad arguments, whatever the file: an unknown option or command, a malformed value
    kExitFile = 3,             // the object or the module cannot be read, or the output cannot be written
    kExitNoAnswer = 4,         // a panel had no answer and no terminal to ask on, or was cancelled at the terminal
    kExitCommandWarned = 5,    // a command gave a warning or an error message
    kExitReportUnwritten = 6,  // the report could not be written to standard output
    kExitNothingSelected = 7,  // a --select matched nothing, or a command ran with no --select before it
    kExitFileLacks = 8,        // the file lacks what the steps name: a layer, an index, a panel entry, a map
    kExitOutOfMemory = 9,      // the program's memory ran out while it read, edited or wrote a file
    kExitChildSignalled = 10,  // a batch's file ended its process by a signal: killed, or crashed
};

}  // namespace engine
