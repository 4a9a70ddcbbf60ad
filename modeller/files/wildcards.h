// The wildcards * and ? in a path, expanded as the shells of other systems expand them: on
// Windows neither cmd nor PowerShell does it for a program, so the program does it itself.
#pragma once

#include <string>
#include <vector>

namespace modeller {

// Whether path holds * or ?, past the \\?\ and \\.\ prefixes of Windows, whose ? is none.
bool hasWildcards(const std::string &path);

// Whether a name matches a pattern of one name: * any run of characters, ? one character, each
// other character itself, in case folded as the file system folds it (on Windows; elsewhere case
// counts).
bool matchesWildcards(const std::string &name, const std::string &pattern);

// The paths the pattern names, sorted, written as the pattern writes its folders. A wildcard may
// stand in any part of the path; it matches no hidden name unless that part starts with a dot.
// Empty when nothing matches.
std::vector<std::string> expandWildcards(const std::string &pattern);

}  // namespace modeller
