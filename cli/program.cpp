// The program's dispatch: --module and --opt=VALUE read once for every subcommand, the
// subcommand picked by its name, and what every subcommand shares (subcommands.h).
#include "program.h"

#include <cctype>
#include <cerrno>
#include <new>

#include "command_table.h"
#include "display_text.h"
#include "exit_status.h"
#include "help_command.h"
#include "json_document.h"
#include "modeller/formats/object_formats.h"
#include "subcommands.h"
#include "suggest.h"
#include "system_reason.h"

namespace cli {

namespace {

bool wantsHelp(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg == "--") return false;
        if (arg == "-h" || arg == "--help") return true;
    }
    return false;
}

// --opt=VALUE is --opt VALUE, up to "--".
std::vector<std::string> splitOptionValues(const std::vector<std::string> &given)
{
    std::vector<std::string> args;
    bool literal = false;
    for (const std::string &arg : given) {
        literal = literal || arg == "--";
        size_t equals = arg.find('=');
        if (!literal && arg.starts_with("--") && equals != std::string::npos) {
            args.push_back(arg.substr(0, equals));
            args.push_back(arg.substr(equals + 1));
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

// Takes "--module PATH" out of the arguments, up to "--".
bool takeModule(std::vector<std::string> &args, std::string &module, std::string &error)
{
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] != "--module") continue;
        if (i + 1 == args.size()) {
            error = "--module needs a path";
            return false;
        }
        module = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        --i;
    }
    return true;
}

// A report that cannot reach standard output (a full disk, a closed pipe) is an error too; a run
// that failed otherwise keeps its own status.
int reportWritten(ProgramIo &io, int status)
{
    flushReport(io);
    if (!io.out.fail() || io.outHoldsObject) return status;
    // a reader that left (| head) took what it wanted: the program ends quietly, as standard tools do
    if (io.outFailure != EPIPE)
        io.err << "tessivane: cannot write the report to standard output" << systemReason(io.outFailure) << "\n";
    return status == kExitOk ? kExitReportUnwritten : status;
}

int dispatch(const std::vector<std::string> &given, ProgramIo &io)
try {
    std::vector<std::string> args = splitOptionValues(given);
    std::string modulePath = io.defaultModule, error;
    Failing failing{io, "", wantsJson(args), {}};
    if (!takeModule(args, modulePath, error)) return failing.fail(kExitUsage, error);
    if (args.empty()) return failing.fail(kExitUsage, "no subcommand given");

    std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    failing.subcommand = command;
    if (command == "-h" || command == "--help" || command == "help") return helpCommand(io, command, rest);
    if (command == "--version" || command == "version") {
        if (wantsHelp(rest)) return io.out << topicHelp("version"), kExitOk;
        return versionCommand(io, rest, modulePath);
    }
    if (command == "list" || command == "info" || command == "run" || command == "view") {
        if (wantsHelp(rest)) return io.out << topicHelp(command), kExitOk;
        if (command == "list") return listCommand(io, rest, modulePath);
        if (command == "info") return infoCommand(io, rest, modulePath);
        if (command == "view") return viewCommand(io, rest);
        return runCommand(io, rest, modulePath);
    }
    // "tessivane Set_NORM --help"
    if (const CommandEntry *entry = findCommand(command)) {
        if (wantsHelp(rest)) return io.out << entry->help, kExitOk;
        return failing.fail(kExitUsage, command + " is a command of the module: run it with \"tessivane run FILE " +
                                            command + "\" (tessivane help " + command + ")");
    }
    failing.subcommand = "";
    return failing.fail(kExitUsage, "unknown subcommand " + command + didYouMean(command, topics()));
} catch (const std::bad_alloc &) {
    // what no subcommand caught as a file's: its arguments, a batch's bookkeeping
    return Failing{io, {}, wantsJson(given), {}}.fail(kExitOutOfMemory, "out of memory");
}

}  // namespace

bool wantsJson(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg == "--") return false;
        if (arg == "--json") return true;
    }
    return false;
}

std::string outOfMemoryWhile(const std::string &phase)
{
    return "out of memory while " + (phase.starts_with("step ") ? "running " + phase : phase);
}

int Failing::fail(int status, const std::string &error)
{
    io.err << "tessivane: " << displayText(error) << "\n";
    if (status == kExitUsage) io.err << "(tessivane --help tells how to use it)\n";
    if (json && !batchInput.empty())
        io.out << jsonFileFailure(subcommand, batchInput, status, error) << "\n";
    else if (json)
        io.out << jsonFailure(subcommand, status, error);
    return status;
}

std::unique_ptr<modeller::ModuleLibrary> loadModule(const std::string &path, std::string &error)
{
    std::string reason;
    auto module = modeller::ModuleLibrary::load(path, reason);
    if (!module) error = "cannot load the module " + path + ": " + reason;
    return module;
}

namespace {

// A scene (.lws) names the objects it places; it is no object itself.
bool isSceneFileName(const std::string &path)
{
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".lws";
}

}  // namespace

bool loadObject(ProgramIo &io, modeller::Host &host, const std::string &path, std::string &error)
{
    uint32_t object = 0;
    modeller::ObjectFileError fault;
    bool read = false;
    if (path == "-" && io.inFile < 0) {
        error = "-: there is no standard input to read";
        return false;
    }
    if (path == "-") {
        read = modeller::readObjectOpenFile(host.scene, io.inFile, "-", object, fault);
    } else {
        read = modeller::readObjectFile(host.scene, path, object, fault);
    }
    if (!read) {
        error = isSceneFileName(path) ? displayText(path) + " is a scene file (.lws), not an object: tessivane reads "
                                                            "LWO2 object files (.lwo), such as those the scene names"
                                      : fault.message();
        return false;
    }
    startOnObject(host, object);
    return true;
}

void startOnObject(modeller::Host &host, uint32_t object)
{
    host.currentObject = object;
    modeller::Object &owner = host.scene.object(object);
    owner.foreground.clear();
    if (!owner.layers.empty()) owner.foreground.push_back(0);
}

void flushReport(ProgramIo &io)
{
    if (io.out.fail()) return;
    errno = 0;
    io.out.flush();
    if (io.out.fail()) io.outFailure = errno;
}

int runProgram(const std::vector<std::string> &args, ProgramIo &io)
{
    return reportWritten(io, dispatch(args, io));
}

}  // namespace cli
