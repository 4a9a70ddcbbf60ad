// Where a batch writes each input: its folders kept under the output folder and its name with a
// suffix; and the refusal of two inputs whose outputs would be one file, on a file system that
// ignores case too, and of an output that would be another input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where --out-dir writes each input: the folder, and what shapes the names in it.
struct OutputNaming {
    std::string folder;
    std::string base;    // the input's folders are kept from here; empty: the current folder
    std::string suffix;  // added to the file's name, before its extension
};

// The output path of an input: its folders relative to the base kept under the output folder, in
// the input's own spelling, and its name with the suffix. Both paths are made full first and their
// names compared as the file system compares them (on Windows whatever the case, the drive
// letter's too, in the \\?\ form or with / for \). False with the reason when the input lies
// outside the base.
bool outputInFolder(const OutputNaming &naming, const std::string &input, std::string &output, std::string &error);

// Makes the folders the outputs go to, the output folder included; false with the system's reason.
bool makeOutputFolders(const std::vector<std::string> &outputs, std::string &error);

// A file named after an input in a folder of its own: the folder, then the input's own name, which
// ends at its last separator (/, and \ on Windows, where the arguments are UTF-8 text).
std::string fileInFolder(const std::string &folder, const std::string &input);

// A name as the file systems that ignore case compare it: its text (UTF-8, or decoded from code
// page 932) with the letters of the Latin, Greek and Cyrillic alphabets and the full-width Latin
// ones in lower case.
std::string caseFolded(std::string_view name);

// The first file two of the outputs would be, by the file each resolves to and compared as
// caseFolded does, so that no system loses one of them; empty when each has its own.
std::string sharedOutput(const std::vector<std::string> &outputs);

// The first output that would replace an input, as "OUTPUT would replace the input INPUT", by the
// file each names (modeller::fileKeys, by either key, as nameOneFile compares them); empty when
// none would. outputs are all that a batch
// writes, its first objects being the inputs' objects in the inputs' order: each of those may
// replace its own input, as -o may, for the input is read whole before its output takes its place.
std::string replacedInput(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                          size_t objects);

}  // namespace engine
