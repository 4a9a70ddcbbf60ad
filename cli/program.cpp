#include "program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "display_text.h"
#include "exit_status.h"
#include "modeller/host.h"
#include "modeller/lwo2.h"
#include "modeller/module_loader.h"
#include "modeller/output_file.h"
#include "object_info.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "steps.h"
#include "view_command.h"

namespace cli {

namespace {

constexpr const char *kVersion = "tessivane 1.0.0";

const char *const kProgramHelp = R"(usage: tessivane [--module PATH] COMMAND ...

Runs the commands of the Tessivane module on LWO2 object files in a headless modeller.

commands:
  list             the module's commands with their class, group and enable condition
  info FILE        what an object holds: layers, polygons, tags, vertex maps
  run FILE ...     loads an object, takes steps and commands, writes the result with -o
  view FILE -o PAGE.html
                   writes a page that shows the object in 3D in a browser

options:
  --module PATH    the module to load (default: Tessivane.p beside this program)
  -h, --help       this help; "tessivane COMMAND --help" for one command
  --version        the program's version

exit status:
  0  every step went through and the output, if asked for, was written
  1  a command returned non-zero
  2  bad arguments: an unknown option, command, layer or selection, or an
     answer a panel cannot take or that its command left unused
  3  the object or the module cannot be read, or the output cannot be written
  4  a panel had no answer and standard input is no terminal, or it was
     cancelled at the terminal
  5  a command gave a warning or an error message
  6  the report could not be written to standard output
  The output is written only with status 0, with 6 after it was written, or
  with --keep-going when the failed steps ran (1, 5, or 4 for a cancel).
)";

const char *const kListHelp = R"(usage: tessivane list [--module PATH]

Lists the module's commands in the order the module offers them, with the server class, the
command group and the enable condition ("pol": some polygons, "spol": selected polygons).
)";

const char *const kInfoHelp = R"(usage: tessivane info FILE [--module PATH]

Tells what an LWO2 object holds: its layers (numbered from 1, as the modeller numbers them) with
their point and polygon counts by polygon type, its polygon tag types with their distinct values
(the first 8 of each type, in the order the polygons hold them, then how many more), and its
vertex maps with type, dimension and the number of per-point and per-polygon values.
)";

const char *const kRunHelpStart =
    R"(usage: tessivane run FILE [STEP ...] [-o OUT] [--keep-going] [-q | -v] [--json] [--module PATH]

Loads the object, takes the steps from left to right and writes the result to OUT when given;
without -o nothing is written and the report says what would have changed. The module is loaded
once for the whole run: a colour map chosen by one step is there for Copy_VertCol in a later one.

steps:
  --layer N[,N...]     the foreground layers, numbered from 1 (default: the file's first layer)
  --select SELECTOR    adds to the selection; --select none clears every selection
  --deselect SELECTOR  removes from the selection
                       SELECTOR: pol:all, pol:0,4-9 (indices over the foreground layers), pol:type=BONE,
                       pol:surf=NAME, pol:part=NAME, pnt:all, pnt:0,4-9
  --mode MODE          the selection mode: points, polygons (the default) or other
  --answer TEXT        an answer for the panels of the next command, in order: a text for the field
                       (or the name of a list entry), #N for entry N (from 1), cancel (in any case),
                       or =TEXT for TEXT itself (=#2, =cancel); an answer its command leaves unused
                       is an error
  --build N            the host build "Product Info" reports from then on (default: )";

const char *const kRunHelpEnd = R"()
  NAME, NAME=ARG       runs a command, with its argument after '=': Copy_PTag=5, Set_PTagBoneUp=X

panels: the command's own --answer values are used first; otherwise, when standard input is a
terminal, the panel is shown there; otherwise the run stops (exit status 4) and nothing is written.

failures: a step whose command warned or gave an error message (status 5), returned non-zero (1)
or whose panel was cancelled at the terminal (4) fails: the run stops there and nothing is written.
  --keep-going         runs the remaining steps after a failed one and writes the output all the
                       same; the exit status is still the first failure's
  -q, --quiet          no progress line
  -v, --verbose        each phase's time on standard error
On a terminal, a run that takes longer than half a second shows on standard error what it is doing.
Copy_PTag and Copy_VertCol copy from the last element the host delivers: the highest selected index
of the last foreground layer that holds a selected one; the report names it as "source".

output: -o OUT writes to a temporary file beside OUT and renames it into place when complete, so a
failing step never leaves a partial file or harms the input, even when OUT names the input.
--json prints the report as JSON. --view PAGE.html writes a page of the run (tessivane view --help).
Exit statuses as in "tessivane --help".
)";

bool wantsHelp(const std::vector<std::string> &args)
{
    for (const std::string &arg : args)
        if (arg == "-h" || arg == "--help") return true;
    return false;
}

// Takes "--module PATH" out of the arguments.
bool takeModule(std::vector<std::string> &args, std::string &module, std::string &error)
{
    for (size_t i = 0; i < args.size(); ++i) {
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

int usage(ProgramIo &io, const std::string &error)
{
    io.err << "tessivane: " << error << "\n(tessivane --help tells how to use it)\n";
    return kExitUsage;
}

std::unique_ptr<modeller::ModuleLibrary> loadModule(ProgramIo &io, const std::string &path)
{
    std::string error;
    auto module = modeller::ModuleLibrary::load(path, error);
    if (!module) io.err << "tessivane: cannot load the module " << path << ": " << error << "\n";
    return module;
}

// Reads the object into the host and makes it current, with its first layer in the foreground.
bool loadObject(ProgramIo &io, modeller::Host &host, const std::string &path)
{
    uint32_t object = 0;
    modeller::Lwo2Error error;
    if (!modeller::readLwo2File(host.scene, path, object, error)) {
        io.err << "tessivane: " << error.message() << "\n";
        return false;
    }
    host.currentObject = object;
    modeller::Object &owner = host.scene.object(object);
    owner.foreground.clear();
    if (!owner.layers.empty()) owner.foreground.push_back(0);
    return true;
}

int listCommands(ProgramIo &io, std::vector<std::string> args, const std::string &modulePath)
{
    if (!args.empty()) return usage(io, "list takes no arguments");
    auto module = loadModule(io, modulePath);
    if (!module) return kExitFile;
    io.out << "command            class            group    enabled by\n";
    for (const modeller::ServerInfo &server : module->servers()) {
        std::string name = server.name, className = server.className, group = server.group;
        name.resize(std::max<size_t>(name.size(), 18), ' ');
        className.resize(std::max<size_t>(className.size(), 16), ' ');
        group.resize(std::max<size_t>(group.size(), 8), ' ');
        io.out << name << " " << className << " " << group << " "
               << (server.enableCondition.empty() ? "always" : server.enableCondition) << "\n";
    }
    return kExitOk;
}

int showInfo(ProgramIo &io, const std::vector<std::string> &args)
{
    if (args.size() != 1) return usage(io, "info takes one object file");
    modeller::Host host;
    if (!loadObject(io, host, args[0])) return kExitFile;
    io.out << objectInfo(host.scene, host.currentObject);
    return kExitOk;
}

int viewObject(ProgramIo &io, const std::vector<std::string> &args)
{
    ViewPlan plan;
    std::string error;
    if (!parseViewArguments(args, plan, error)) return usage(io, error);
    modeller::Host host;
    if (!loadObject(io, host, plan.input)) return kExitFile;
    if (writeObjectPage(host, nullptr, plan.page, error)) return kExitOk;
    io.err << "tessivane: " << error << "\n";
    return kExitFile;
}

// Flushes the report, keeping the system's reason when this is the write that fails.
void flushReport(ProgramIo &io)
{
    if (io.out.fail()) return;
    errno = 0;
    io.out.flush();
    if (io.out.fail()) io.outFailure = errno;
}

int runObject(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath,
              const std::string &page)
{
    RunPlan plan;
    std::string error;
    if (!parseRunArguments(args, plan, error)) return usage(io, error);
    if (!page.empty() &&
        (!pageNamesAnotherFile(page, plan.input, error) || !pageNamesAnotherFile(page, plan.output, error)))
        return usage(io, error);
    // the output is opened before any work, so that a run that could not write it is refused at
    // once; it is put in place only at the end, and removed if the run never gets there
    modeller::OutputFile output;
    modeller::Lwo2Error outputError;
    if (!plan.output.empty() && !output.open(plan.output, outputError)) {
        io.err << "tessivane: " << displayText(outputError.message()) << "\n";
        return kExitFile;
    }
    auto module = loadModule(io, modulePath);
    if (!module) return kExitFile;

    // every command must be the module's before anything runs
    for (const Step &step : plan.steps)
        if (step.kind == Step::Kind::Command && !module->server(step.command))
            return usage(io, "the module has no command " + step.command + " (tessivane list shows its commands)");

    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, plan.verbose ? &io.err : nullptr,
                      io.progressDelay);
    modeller::Host host;
    host.journaling = false;
    host.listChangedElements = !page.empty();
    progress.phase("reading " + plan.input);
    if (!loadObject(io, host, plan.input)) return kExitFile;

    RunReport report;
    report.input = plan.input;
    report.output = plan.output;
    PanelTerminal terminal{&io.in, &io.err, io.terminal, &progress};
    report.status = runSteps(host, *module, plan, terminal, report);
    bool pageWritten = false;
    if (report.error.empty() && !page.empty()) {
        progress.phase("writing " + page);
        pageWritten = writeObjectPage(host, &report, page, report.error);
        if (!pageWritten) report.status = kExitFile;
    }
    if (report.error.empty() && !plan.output.empty()) {
        progress.phase("writing " + plan.output);
        report.written = modeller::writeLwo2File(host.scene, host.currentObject, output, outputError);
        if (!report.written) {
            outputError.path = plan.output;
            report.error = outputError.message();
            report.status = kExitFile;
        }
    }
    progress.finish();
    io.out << (plan.json ? reportJson(report) : reportText(report));
    if (pageWritten && !plan.json) io.out << "wrote page " << page << "\n";
    flushReport(io);  // the report comes before the errors that end it

    // the program's own errors and warnings go to standard error, after the report they end
    if (!report.error.empty()) io.err << "tessivane: " << displayText(report.error) << "\n";
    size_t failed = std::count_if(report.steps.begin(), report.steps.end(),
                                  [](const StepReport &step) { return !step.failure.empty(); });
    if (failed > 0 && report.error.empty())
        io.err << "tessivane: warning: " << failed << (failed == 1 ? " step" : " steps") << " failed"
               << (report.written ? "; " + plan.output + " was written all the same (--keep-going)" : std::string())
               << "\n";
    return report.status;
}

// A report that cannot reach standard output (a full disk, a closed pipe) is an error too; a run
// that failed otherwise keeps its own status.
int reportWritten(ProgramIo &io, int status)
{
    flushReport(io);
    if (!io.out.fail()) return status;
    io.err << "tessivane: cannot write the report to standard output"
           << (io.outFailure ? std::string(": ") + std::strerror(io.outFailure) : std::string()) << "\n";
    return status == kExitOk ? kExitReportUnwritten : status;
}

int runCommand(const std::vector<std::string> &given, ProgramIo &io)
{
    std::vector<std::string> args = given;
    std::string modulePath = io.defaultModule, error;
    if (!takeModule(args, modulePath, error)) return usage(io, error);
    if (args.empty()) return usage(io, "no command given");

    std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help") {
        io.out << kProgramHelp;
        return kExitOk;
    }
    if (command == "--version") {
        io.out << kVersion << "\n";
        return kExitOk;
    }
    if (command == "list") {
        if (wantsHelp(rest)) return io.out << kListHelp, kExitOk;
        return listCommands(io, rest, modulePath);
    }
    if (command == "info") {
        if (wantsHelp(rest)) return io.out << kInfoHelp, kExitOk;
        return showInfo(io, rest);
    }
    if (command == "run") {
        if (wantsHelp(rest)) return io.out << kRunHelpStart << modeller::Host::kDefaultBuild << kRunHelpEnd, kExitOk;
        std::string page;
        if (!takeViewOption(rest, page, error)) return usage(io, error);
        return runObject(io, rest, modulePath, page);
    }
    if (command == "view") {
        if (wantsHelp(rest)) return io.out << kViewHelp, kExitOk;
        return viewObject(io, rest);
    }
    return usage(io, "unknown command " + command);
}

}  // namespace

int runProgram(const std::vector<std::string> &args, ProgramIo &io)
{
    return reportWritten(io, runCommand(args, io));
}

}  // namespace cli
