// The one shape of every JSON the program prints: an object with the format's version, the
// subcommand, its exit status and its error (null when none), and the subcommand's own members
// (the files of info and run, the commands of list).
#pragma once

#include <functional>
#include <string>

#include "modeller/io/json_writer.h"

namespace cli {

constexpr int kJsonFormatVersion = 1;

// members writes the subcommand's own members into the open object; the text ends in a newline.
std::string jsonDocument(const std::string &subcommand, int status, const std::string &error,
                         const std::function<void(modeller::JsonWriter &)> &members);

// A document written a file at a time, as a batch's files end: jsonStreamedHead, each file's
// object with a comma between them, then jsonStreamedTail with the members that sum the files up,
// the status and the error, which come after the files as only the last file settles them.
std::string jsonStreamedHead(const std::string &subcommand);
std::string jsonStreamedTail(int status, const std::string &error,
                             const std::function<void(modeller::JsonWriter &)> &members);

// A failure before any file was worked on: the document with no files (or commands).
std::string jsonFailure(const std::string &subcommand, int status, const std::string &error);

}  // namespace cli
