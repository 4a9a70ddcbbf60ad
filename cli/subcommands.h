// The subcommands of `tessivane`, one file each (list_command.cpp, info_command.cpp,
// run_command.cpp, view_command.cpp, help_command.cpp, version_command.cpp), each reading its own
// arguments; program.cpp picks one and holds what they share, declared here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"
#include "program.h"

namespace cli {

// Each subcommand's help, within 80 columns: `tessivane help SUBCOMMAND` and SUBCOMMAND --help.
extern const char *const kListHelp;
extern const char *const kInfoHelp;
std::string runHelp();  // names the host build a run starts with
extern const char *const kViewHelp;
extern const char *const kHelpHelp;
extern const char *const kVersionHelp;

// The subcommands, given their arguments after the subcommand's name (with --module taken out and
// --opt=VALUE split) once the program has answered their --help. Each returns the exit status.
int listCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath);
int infoCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath);
int runCommand(ProgramIo &io, std::vector<std::string> args, const std::string &modulePath);
int viewCommand(ProgramIo &io, const std::vector<std::string> &args);
// `help` reads --help as a topic; spelled is how it was asked for: help, -h or --help
int helpCommand(ProgramIo &io, const std::string &spelled, std::vector<std::string> args);
int versionCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath);

// Whether --json is among the arguments, up to "--".
bool wantsJson(const std::vector<std::string> &args);

// Where every failure goes: to standard error, and in JSON mode as the JSON document too (as the
// file's object alone for one file of a batch).
struct Failing {
    ProgramIo &io;
    std::string subcommand;
    bool json = false;
    std::string batchInput;  // set in a child of a batch

    int fail(int status, const std::string &error);
};

// Flushes the report, keeping the system's reason when this is the write that fails.
void flushReport(ProgramIo &io);

}  // namespace cli
