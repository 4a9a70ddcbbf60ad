// Where a batch writes each input: its name, taken as text, in the output folder; and the refusal
// of two inputs whose outputs would be one file, on a file system that ignores case too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The output path of an input in the output folder: the folder, then the input's own name, which
// ends at its last separator (/, and \ on Windows, where the arguments are UTF-8 text).
std::string outputInFolder(const std::string &folder, const std::string &input);

// A name as the file systems that ignore case compare it: its text (UTF-8, or decoded from code
// page 932) with the letters of the Latin, Greek and Cyrillic alphabets and the full-width Latin
// ones in lower case.
std::string caseFolded(std::string_view name);

// The first output two of the inputs would share, compared as caseFolded does, so that no system
// loses one of them; empty when each has its own.
std::string sharedOutput(const std::string &folder, const std::vector<std::string> &inputs);

}  // namespace cli
