// The program's dispatch: --module and --opt=VALUE read once for every subcommand, the
// subcommand picked by its name, and what every subcommand shares (subcommands.h).
#include "program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>

#include "engine/command_table.h"
#include "engine/display_text.h"
#include "engine/exit_status.h"
#include "engine/report.h"
#include "engine/suggest.h"
#include "engine/system_reason.h"
#include "help_command.h"
#include "json_document.h"
#include "modeller/formats/object_formats.h"
#include "subcommands.h"
#ifdef _WIN32
#include "windows_arguments.h"
#endif

namespace cli {

namespace {

// -h and --help, and /? and -? as Windows programs take them
bool isHelpOption(const std::string &arg)
{
    return arg == "-h" || arg == "--help" || arg == "-?" || arg == "/?";
}

bool wantsHelp(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg == "--") return false;
        if (isHelpOption(arg)) return true;
    }
    return false;
}

// --opt=VALUE is --opt VALUE, up to "--".
std::vector<std::string> splitOptionValues(const std::vector<std::string> &given)
{
    std::vector<std::string> args;
    bool literal = false;
    for (const std::string &arg : given) {
        // Once "--" has been seen this stays true, so the later arguments keep their '=' as part
        // of a file name.
        literal = literal || arg == "--";
        size_t equals = arg.find('=');
        // Only the first '=' splits: --out-dir=a=b becomes --out-dir and a=b, and --out-dir= gives
        // an empty value. A step such as Copy_PTag=5 has no leading dashes and stays whole.
        if (!literal && arg.starts_with("--") && equals != std::string::npos) {
            args.push_back(arg.substr(0, equals));
            args.push_back(arg.substr(equals + 1));
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

// Takes "OPTION VALUE" (--module PATH, --output-encoding NAME) out of the arguments, up to "--".
bool takeProgramOption(std::vector<std::string> &args, const std::string &option, const char *needs,
                       std::string &value, std::string &error)
{
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] != option) continue;
        if (i + 1 == args.size()) {
            error = option + " needs " + needs;
            return false;
        }
        value = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        --i;
    }
    return true;
}

// The encoding of redirected text, from --output-encoding or else TESSIVANE_OUTPUT_ENCODING, made
// the streams'. A batch's child writes UTF-8 to its parent, which writes it as asked; a JSON
// report stays UTF-8, as JSON is.
bool chooseOutputEncoding(std::vector<std::string> &args, ProgramIo &io, std::string &error)
{
    std::string name = io.outputEncodingName;
    const char *source = "TESSIVANE_OUTPUT_ENCODING";
    if (std::find(args.begin(), args.end(), "--output-encoding") != args.end()) source = "--output-encoding";
    if (!takeProgramOption(args, "--output-encoding", "utf-8, oem or ansi", name, error)) return false;
    if (!name.empty() && !outputEncodingNamed(name, io.outputEncoding)) {
        error = std::string(source) + ": unknown encoding " + name + " (utf-8, oem or ansi)";
        return false;
    }
    auto end = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), end, "--batch-child") != end) io.outputEncoding = OutputEncoding::Utf8;
    if (io.encodeText) io.encodeText(wantsJson(args) ? OutputEncoding::Utf8 : io.outputEncoding, io.outputEncoding);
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
        io.err << "tessivane: cannot write the report to standard output" << engine::systemReason(io.outFailure) << "\n";
    return status == engine::kExitOk ? engine::kExitReportUnwritten : status;
}

int dispatch(const std::vector<std::string> &given, ProgramIo &io)
try {
    std::vector<std::string> args = splitOptionValues(given);
    std::string modulePath = io.defaultModule, error;
    Failing failing{io, "", wantsJson(args), {}};
    if (!takeProgramOption(args, "--module", "a path", modulePath, error) || !chooseOutputEncoding(args, io, error))
        return failing.fail(engine::kExitUsage, error);
    if (args.empty()) return failing.fail(engine::kExitUsage, "no subcommand given");
#ifdef _WIN32
    if (std::string trap = quotingTrap(args); !trap.empty()) return failing.fail(engine::kExitUsage, trap);
#endif

    std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    failing.subcommand = command;
    if (isHelpOption(command) || command == "help") return helpCommand(io, command, rest);
    if (command == "--version" || command == "version") {
        if (wantsHelp(rest)) return io.out << topicHelp("version"), engine::kExitOk;
        return versionCommand(io, rest, modulePath);
    }
    if (command == "list" || command == "info" || command == "run" || command == "view") {
        if (wantsHelp(rest)) return io.out << topicHelp(command), engine::kExitOk;
        if (command == "list") return listCommand(io, rest, modulePath);
        if (command == "info") return infoCommand(io, rest, modulePath);
        if (command == "view") return viewCommand(io, rest);
        return runCommand(io, rest, modulePath);
    }
    // "tessivane Set_NORM --help"
    if (const engine::CommandEntry *entry = engine::findCommand(command)) {
        if (wantsHelp(rest)) return io.out << entry->help, engine::kExitOk;
        return failing.fail(engine::kExitUsage, command + " is a command of the module: run it with \"tessivane run FILE " +
                                            command + "\" (tessivane help " + command + ")");
    }
    failing.subcommand = "";
    return failing.fail(engine::kExitUsage, "unknown subcommand " + command + engine::didYouMean(command, topics()));
} catch (const std::bad_alloc &) {
    // what no subcommand caught as a file's: its arguments, a batch's bookkeeping
    return Failing{io, {}, wantsJson(given), {}}.fail(engine::kExitOutOfMemory, "out of memory");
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

void keepOutputBytes(ProgramIo &io)
{
    if (io.encodeText) io.encodeText(OutputEncoding::Utf8, io.outputEncoding);
}

int Failing::fail(int status, const std::string &error)
{
    io.err << "tessivane: " << engine::displayText(error) << "\n";
    if (status == engine::kExitUsage) io.err << "(tessivane --help tells how to use it)\n";
    if (json && !batchInput.empty())
        io.out << engine::failedFileJson(subcommand, batchInput, status, error) << "\n";
    else if (json)
        io.out << jsonFailure(subcommand, status, error);
    return status;
}

void flushReport(ProgramIo &io)
{
    // A stream that has failed already is left alone, so the reason stored at the first failed
    // flush is not overwritten.
    if (io.out.fail()) return;
    // Cleared so that a value left by an earlier call is not taken for the reason of this flush; 0
    // afterwards means that the system gave none.
    errno = 0;
    io.out.flush();
    if (io.out.fail()) io.outFailure = errno;
}

int runProgram(const std::vector<std::string> &args, ProgramIo &io)
{
    // dispatch runs to its end before reportWritten flushes, so the flush covers all that the
    // subcommand printed.
    return reportWritten(io, dispatch(args, io));
}

}  // namespace cli
