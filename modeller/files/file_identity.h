// Which file a path names, whether it exists yet or not: two outputs, or an output and an input,
// that name one file must be told apart before either is written.
#pragma once

#include <string>

namespace modeller {

// The absolute path of the file that path names: its symlinks followed to their end (a link to
// nothing yet ends at the file it would make), the folders resolved, "." and ".." taken out. A
// path the system cannot resolve comes back as it was made absolute.
std::string resolvedFileName(const std::string &path);

// A name, or a path, as the file system compares names: in upper case on Windows, whose file
// systems ignore case; as it is elsewhere.
std::string comparedName(const std::string &name);

// What tells the file a path names from every other, existing or to be made: the system's
// identity of the file that is there (fileIdentity, found as the system opens the path; empty when
// nothing is there), and the name the path resolves to, as the file system compares names (in
// upper case on Windows, whose file systems ignore case). Two paths name one file when they share
// either.
struct FileKeys {
    std::string identity, name;
};
FileKeys fileKeys(const std::string &path);

// Whether a and b name one file, existing or to be made.
bool nameOneFile(const std::string &a, const std::string &b);

}  // namespace modeller
