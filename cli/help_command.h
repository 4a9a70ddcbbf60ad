// `tessivane help`: the program's help and the help of every topic, the subcommands (each has its
// own in its file, subcommands.h) and the module's commands (command_table.h).
#pragma once

#include <string>
#include <vector>

namespace cli {

std::string programHelp();

// The help of a subcommand or of a module's command; empty when the topic is neither.
std::string topicHelp(const std::string &topic);

// What "help" takes: the subcommands and the module's commands.
std::vector<std::string> topics();

}  // namespace cli
