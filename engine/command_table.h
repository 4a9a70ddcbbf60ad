// What the program knows of each of the module's commands, one row each in command_table.cpp:
// a one-line summary for `list`, the whole help of `tessivane help COMMAND`, which arguments the
// command reads, and which element it copies from, which the report names as its source. The
// module's own list of its commands is module/commands.h; a new command is a row in both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modeller/hosting/worked_on.h"

namespace engine {

// The element a command copies from to the other selected ones: the last selected one the host
// delivers (modeller/hosting/worked_on.h).
enum class CopySource {
    None,         // the command copies nothing
    Polygon,      // the last selected polygon
    ModeElement,  // the last selected point in points mode, polygon in polygons mode
};

struct CommandEntry {
    const char *name;
    const char *summary;  // one line, at most 32 columns, as `list` shows it
    const char *help;     // what it does, its argument, its panel, its messages and an example
    // false with the accepted values in error when the command reads no such argument; an empty
    // argument (none given) is always taken and keeps the command's default
    bool (*acceptsArgument)(std::string_view argument, std::string &error);
    CopySource source;
    bool worksOnSelection;  // false for the commands that only choose a map and touch no element
    bool showsPanel;        // whether it may show a panel, which --answer answers
};

// The commands in the module's order.
const std::vector<CommandEntry> &commandTable();
const CommandEntry *findCommand(std::string_view name);

bool checkCommandArgument(const CommandEntry &command, std::string_view argument, std::string &error);

// What the command was handed, with the element it copies from when it copies one and has two or
// more selected to copy among.
modeller::WorkedOn workedOn(const modeller::Host &host, std::string_view command);

}  // namespace engine
