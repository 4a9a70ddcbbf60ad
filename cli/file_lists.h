// The files run and info work on beyond those named one by one: the command line's wildcards,
// which on Windows the program expands itself since no shell there does, and a list of paths
// read from a file or standard input (--files-from), which no command line limits.
#pragma once

#include <string>
#include <vector>

#include "program.h"

namespace cli {

struct FileLists {
    std::string filesFrom;       // --files-from LIST: "-" is standard input; empty: none
    bool nullSeparated = false;  // --null: the list's paths end in NUL, not a line end
    bool noGlob = false;         // --no-glob: * and ? are taken as they are
};

// The paths of a list's text: one a line (LF or CRLF) or each ended by NUL, empty ones skipped, a
// UTF-8 byte order mark dropped. UTF-8 is taken as it is; on Windows a list that is not UTF-8 is
// read in the ANSI code page, as Notepad and cmd's redirections may write it.
std::vector<std::string> pathsOfList(std::string text, bool nullSeparated);

// The inputs completed: on Windows each one's wildcards expanded in place, unless --no-glob; then
// the list's paths after them, taken as they are. The exit status, with the reason in error:
// a pattern that matches nothing is a usage fault, a list that cannot be read a file's. A list
// read from standard input leaves no terminal to ask panels on.
int gatherInputs(ProgramIo &io, const FileLists &lists, std::vector<std::string> &inputs, std::string &error);

}  // namespace cli
