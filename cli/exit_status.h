// The exit statuses of the program, as --help documents them.
#pragma once

namespace cli {

enum ExitStatus : int {
    kExitOk = 0,             // every command returned 0 and the output, if asked for, was written
    kExitCommandFailed = 1,  // a command returned non-zero; nothing was written
    kExitUsage = 2,          // bad arguments: an unknown option, command, layer or selection, or an answer a panel cannot take
    kExitFile = 3,           // the object or the module cannot be read, or the output cannot be written
    kExitNoAnswer = 4,       // a panel had no answer and no terminal to ask on; nothing was written
};

}  // namespace cli
