// What the program tells about each of the module's commands: a one-line summary for `list`, the
// whole help of `tessivane help COMMAND`, and which arguments the command reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct CommandHelp {
    const char *name;
    const char *summary;  // one line, at most 32 columns, as `list` shows it
    const char *help;     // what it does, its argument, its panel, its messages and an example
    // false with the accepted values in error when the command reads no such argument; an empty
    // argument (none given) is always taken and keeps the command's default
    bool (*acceptsArgument)(std::string_view argument, std::string &error);
};

// The eleven commands in the module's order.
const std::vector<CommandHelp> &commandHelps();
const CommandHelp *commandHelp(std::string_view name);

bool checkCommandArgument(const CommandHelp &command, std::string_view argument, std::string &error);

}  // namespace cli
