// The check of -o before any work starts: a run that cannot write its output is refused at once,
// not after reading the object and taking every step.
#pragma once

#include <string>

namespace cli {

// False with the reason in error when OUT is a folder, or its folder is missing, no folder, or
// not writable.
bool outputFolderUsable(const std::string &output, std::string &error);

}  // namespace cli
