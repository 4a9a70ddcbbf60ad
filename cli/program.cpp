#include "program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>

#include "batch.h"
#include "command_help.h"
#include "display_text.h"
#include "element_list.h"
#include "exit_status.h"
#include "json_document.h"
#include "modeller/host.h"
#include "modeller/lwo2.h"
#include "modeller/module_loader.h"
#include "modeller/module_version.h"
#include "modeller/output_file.h"
#include "object_info.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "steps.h"
#include "suggest.h"
#include "view_command.h"

namespace cli {

namespace {

constexpr const char *kVersion = "tessivane 1.0.0";

const char *const kProgramHelp = R"(usage: tessivane [--module PATH] SUBCOMMAND ...

Runs the commands of the Tessivane module on LWO2 object files in a headless
modeller.

subcommands:
  list                  the module's commands, with a line on what each does
  info FILE...          what objects hold: layers, polygons, tags, vertex maps
  run FILE... STEP...   takes steps and commands on objects; -o writes
  view FILE -o PAGE.html
                        writes a page that shows the object in 3D in a browser
  help [TOPIC]          this help, a subcommand's, or a command's
                        ("tessivane help Set_NORM")
  version               the program's version and the module's

options:
  --module PATH         the module to load (default: Tessivane.p beside this
                        program, or ../lib/tessivane/Tessivane.p)
  --json                list, info, run: the report as one JSON object
  -h, --help            this help; "tessivane SUBCOMMAND --help" and
                        "tessivane COMMAND --help" for one of them
  --version             the same as "tessivane version"
  --opt=VALUE is --opt VALUE; after -- no argument is an option; a FILE of -
  is standard input, and -o - writes to standard output.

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
  With several files, the highest status of any file.
)";

const char *const kListHelp = R"(usage: tessivane list [--json] [--module PATH]

Lists the module's commands in the order the module offers them, with the
server class, the command group, the enable condition ("pol": some polygons,
"spol": selected polygons) and what the command does.
"tessivane help COMMAND" tells all about one of them.
)";

const char *const kInfoHelp = R"(usage: tessivane info FILE... [--polygons] [--points] [--json] [-j N]

Tells what LWO2 objects hold: their layers (numbered from 1, as the modeller
numbers them) with their point and polygon counts by polygon type, their
polygon tag types with their distinct values (the first 8 of each type, in
the order the polygons hold them, then how many more), and their vertex maps
with type, dimension and the number of per-point and per-polygon values.

  --polygons   lists every polygon: its layer, its index within the layer
               (pol:N with that layer alone in the foreground), its type,
               its number of corners and its tags
  --points     lists every point: its layer, its index (pnt:N) and position
  --json       the report as one JSON object
  -j N         with several files, N at once (default: one per core)

Names that are not UTF-8 are decoded from code page 932; control characters
are shown escaped.
)";

const char *const kRunHelpStart = R"(usage: tessivane run FILE... [STEP ...] [-o OUT | --out-dir DIR] [-j N]
           [--keep-going] [-q | -v] [--json] [--view PAGE.html]

Loads the object, takes the steps from left to right and writes the result to
OUT when given; without -o nothing is written and the report says what would
have changed. The module is loaded once for the whole run: a colour map
chosen by one step is there for Copy_VertCol in a later one.

steps:
  --layer N[,N...]     the foreground layers, numbered from 1 (default: the
                       file's first layer)
  --select SELECTOR    adds to the selection; --select none clears it
  --deselect SELECTOR  removes from the selection
                       SELECTOR: pol:all, pol:0,4-9 (indices over the
                       foreground layers), pol:type=BONE, pol:surf=NAME,
                       pol:part=NAME, pnt:all, pnt:0,4-9
  --mode MODE          the selection mode: points, polygons (the default) or
                       other
  --answer TEXT        an answer for the panels of the next command, in
                       order: a text for the field (or the name of a list
                       entry), #N for entry N (from 1), cancel (in any
                       case), or =TEXT for TEXT itself (=#2, =cancel); an
                       answer its command leaves unused is an error
  --build N            the host build "Product Info" reports from then on
                       (default: )";

const char *const kRunHelpEnd = R"()
  NAME, NAME=ARG       runs a command, with its argument after '=':
                       Copy_PTag=5, Set_PTagBoneUp=X ("tessivane help NAME")

panels: the command's own --answer values are used first; otherwise, when
standard input is a terminal, the panel is shown there; otherwise the run
stops (exit status 4) and nothing is written.

failures: a step whose command warned or gave an error message (status 5),
returned non-zero (1) or whose panel was cancelled at the terminal (4) fails:
the run stops there and nothing is written.
  --keep-going         runs the remaining steps after a failed one and writes
                       the output all the same; the exit status is still the
                       first failure's
  -q, --quiet          no progress line
  -v, --verbose        each phase's time on standard error
On a terminal, a run that takes longer than half a second shows on standard
error what it is doing. Copy_PTag and Copy_VertCol copy from the last element
the host delivers: the highest selected index of the last foreground layer
that holds a selected one; the report names it as "source".

output: -o OUT writes to a temporary file beside OUT and renames it into
place when complete, so a failing step never leaves a partial file or harms
the input, even when OUT names the input. -o - writes the object to standard
output and the report to standard error. --view PAGE.html writes a page of
the run (tessivane view --help).

many files: "run A.lwo B.lwo ... STEPS --out-dir DIR" takes the same steps on
each file, each in a process of its own, and writes each to DIR under its own
name. -j N runs N files at once (default: one per core); the reports come in
the order given and the exit status is the highest of any file. After the
first FILE, an argument is a file when it holds a dot or a slash.

--json prints the report as JSON. Exit statuses as in "tessivane --help".
)";

const char *const kHelpHelp = R"(usage: tessivane help [SUBCOMMAND | COMMAND]

Without a topic, the program's help. With a subcommand (list, info, run,
help, version), its help; with one of the module's commands, what it does,
its argument, its panel, its messages and an example.
)";

const char *const kVersionHelp = R"(usage: tessivane version [--module PATH]

The program's version and the file version of the module it loads, as the
module carries it (its version record on Windows, its version note on
Linux).
)";

const std::vector<std::string> kSubcommands = {"list", "info", "run", "view", "help", "version"};

std::string runHelp()
{
    return kRunHelpStart + std::to_string(modeller::Host::kDefaultBuild) + kRunHelpEnd;
}

// The help of a subcommand or a module's command; empty when the topic is neither.
std::string topicHelp(const std::string &topic)
{
    if (topic == "list") return kListHelp;
    if (topic == "info") return kInfoHelp;
    if (topic == "run") return runHelp();
    if (topic == "view") return kViewHelp;
    if (topic == "help") return kHelpHelp;
    if (topic == "version") return kVersionHelp;
    if (const CommandHelp *help = commandHelp(topic)) return help->help;
    return {};
}

std::vector<std::string> topics()
{
    std::vector<std::string> names = kSubcommands;
    for (const CommandHelp &help : commandHelps()) names.push_back(help.name);
    return names;
}

bool wantsHelp(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg == "--") return false;
        if (arg == "-h" || arg == "--help") return true;
    }
    return false;
}

bool wantsJson(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg == "--") return false;
        if (arg == "--json") return true;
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

// Where every failure goes: to standard error, and in JSON mode as the JSON document too (as the
// file's object alone for one file of a batch).
struct Failing {
    ProgramIo &io;
    std::string subcommand;
    bool json = false;
    std::string batchInput;  // set in a child of a batch

    int fail(int status, const std::string &error)
    {
        io.err << "tessivane: " << error << "\n";
        if (status == kExitUsage) io.err << "(tessivane --help tells how to use it)\n";
        if (json && !batchInput.empty()) io.out << jsonFileFailure(subcommand, batchInput, status, error) << "\n";
        else if (json) io.out << jsonFailure(subcommand, status, error);
        return status;
    }
};

std::unique_ptr<modeller::ModuleLibrary> loadModule(const std::string &path, std::string &error)
{
    std::string reason;
    auto module = modeller::ModuleLibrary::load(path, reason);
    if (!module) error = "cannot load the module " + path + ": " + reason;
    return module;
}

// Reads the object into the host and makes it current, with its first layer in the foreground.
// "-" reads standard input.
bool loadObject(ProgramIo &io, modeller::Host &host, const std::string &path, std::string &error)
{
    uint32_t object = 0;
    modeller::Lwo2Error fault;
    bool read = false;
    if (path == "-") {
        std::string bytes(std::istreambuf_iterator<char>(io.in), {});
        read = modeller::readLwo2(host.scene, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()},
                                  "-", object, fault);
    } else {
        read = modeller::readLwo2File(host.scene, path, object, fault);
    }
    if (!read) {
        error = fault.message();
        return false;
    }
    host.currentObject = object;
    modeller::Object &owner = host.scene.object(object);
    owner.foreground.clear();
    if (!owner.layers.empty()) owner.foreground.push_back(0);
    return true;
}

// Writes the object to the output opened for it, or to the program's standard output for "-".
// outputError is the one the output was opened with, where its failures are described.
bool writeObject(ProgramIo &io, const modeller::Host &host, modeller::OutputFile &output,
                 modeller::Lwo2Error &outputError, const std::string &path, std::string &error)
{
    std::vector<uint8_t> bytes;
    modeller::Lwo2Error fault;
    if (!modeller::writeLwo2(host.scene, host.currentObject, bytes, fault)) {
        fault.path = path;
        error = fault.message();
        return false;
    }
    if (path == "-") {
        io.out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (io.out) return true;
        error = "cannot write the object to standard output";
        return false;
    }
    if (output.write(bytes.data(), bytes.size()) && output.commit()) return true;
    outputError.path = path;
    error = outputError.message();
    return false;
}

int listCommands(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    Failing failing{io, "list", wantsJson(args), {}};
    for (const std::string &arg : args)
        if (arg != "--json")
            return failing.fail(kExitUsage, "list takes no arguments but --json, not " + arg +
                                                didYouMean(arg, {"--json", "--module", "--help"}));
    std::string error;
    auto module = loadModule(modulePath, error);
    if (!module) return failing.fail(kExitFile, error);
    if (failing.json) {
        io.out << jsonDocument("list", kExitOk, {}, [&](JsonWriter &json) {
            json.key("module");
            json.value(module->path());
            json.key("commands");
            json.beginArray();
            for (const modeller::ServerInfo &server : module->servers()) {
                const CommandHelp *help = commandHelp(server.name);
                json.beginObject();
                json.key("name");
                json.value(server.name);
                json.key("class");
                json.value(server.className);
                json.key("group");
                json.value(server.group);
                json.key("enabledBy");
                json.value(server.enableCondition.empty() ? "always" : server.enableCondition);
                json.key("summary");
                if (help) json.value(help->summary);
                else json.null();
                json.endObject();
            }
            json.endArray();
        });
        return kExitOk;
    }
    auto column = [](std::string text, size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    io.out << "command          class           group   enabled what it does\n";
    for (const modeller::ServerInfo &server : module->servers()) {
        const CommandHelp *help = commandHelp(server.name);
        io.out << column(server.name, 16) << " " << column(server.className, 15) << " " << column(server.group, 7)
               << " " << column(server.enableCondition.empty() ? "always" : server.enableCondition, 7) << " "
               << (help ? help->summary : "") << "\n";
    }
    return kExitOk;
}

int showVersion(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    Failing failing{io, "version", false, {}};
    if (!args.empty()) return failing.fail(kExitUsage, "version takes no arguments");
    io.out << kVersion << "\n";
    std::string error;
    auto module = loadModule(modulePath, error);
    if (!module) return failing.fail(kExitFile, error);
    std::string version = modeller::moduleFileVersion(*module);
    io.out << "module " << module->path() << " "
           << (version.empty() ? "(the module carries no version)" : "file version " + version) << "\n";
    return kExitOk;
}

struct InfoPlan {
    std::vector<std::string> inputs;
    std::vector<std::string> shared;
    bool polygons = false, points = false, json = false, batchChild = false;
    unsigned jobs = 0;
};

bool parseInfoArguments(const std::vector<std::string> &args, InfoPlan &plan, std::string &error)
{
    bool literal = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        bool option = !literal && arg.size() > 1 && arg[0] == '-';
        if (!literal && arg == "--") {
            literal = true;
        } else if (!option) {
            plan.inputs.push_back(arg);
        } else if (arg == "--polygons" || arg == "--points" || arg == "--json") {
            (arg == "--polygons" ? plan.polygons : arg == "--points" ? plan.points : plan.json) = true;
            plan.shared.push_back(arg);
        } else if (arg == "--batch-child") {
            plan.batchChild = true;
        } else if ((arg == "-j" || arg == "--jobs") && i + 1 < args.size()) {
            if (!parseJobs(args[++i], plan.jobs)) {
                error = arg + " takes the number of files to read at once (0 for one per core), not " + args[i];
                return false;
            }
        } else {
            error = "unknown option " + arg +
                    didYouMean(arg, {"--polygons", "--points", "--json", "--jobs", "--module", "--help"});
            return false;
        }
    }
    if (plan.inputs.empty()) {
        error = "info needs an object file";
        return false;
    }
    return true;
}

int showInfo(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    InfoPlan plan;
    std::string error;
    Failing failing{io, "info", wantsJson(args), {}};
    if (!parseInfoArguments(args, plan, error)) return failing.fail(kExitUsage, error);
    if (plan.inputs.size() > 1)
        return runBatch({"info", plan.inputs, plan.shared, {}, plan.jobs, plan.json, modulePath}, io);

    const std::string &input = plan.inputs.front();
    modeller::Host host;
    int status = loadObject(io, host, input, error) ? kExitOk : kExitFile;
    if (status != kExitOk) io.err << "tessivane: " << error << "\n";
    if (!plan.json) {
        if (status != kExitOk) return status;
        io.out << objectInfo(host.scene, host.currentObject);
        if (plan.polygons) io.out << polygonListText(host.scene, host.currentObject);
        if (plan.points) io.out << pointListText(host.scene, host.currentObject);
        return kExitOk;
    }
    JsonWriter file;
    file.beginObject();
    file.text("input", input);
    file.key("error");
    if (status == kExitOk) file.null();
    else file.value(error);
    file.key("status");
    file.value(int64_t(status));
    if (status == kExitOk) {
        objectInfoJson(file, host.scene, host.currentObject);
        if (plan.polygons) polygonListJson(file, host.scene, host.currentObject);
        if (plan.points) pointListJson(file, host.scene, host.currentObject);
    }
    file.endObject();
    if (plan.batchChild) {
        io.out << file.text() << "\n";
    } else {
        io.out << jsonDocument("info", status, status == kExitOk ? std::string() : error, [&](JsonWriter &json) {
            json.key("files");
            json.beginArray();
            json.raw(file.text());
            json.endArray();
        });
    }
    return status;
}

// Flushes the report, keeping the system's reason when this is the write that fails.
void flushReport(ProgramIo &io)
{
    if (io.out.fail()) return;
    errno = 0;
    io.out.flush();
    if (io.out.fail()) io.outFailure = errno;
}

// Several files must not be written over each other, nor read from one standard input.
bool checkBatchInputs(const RunPlan &plan, std::string &error)
{
    std::set<std::string> names;
    for (const std::string &input : plan.inputs) {
        if (input == "-") {
            error = "standard input (-) can be read for one file only";
            return false;
        }
        std::string output = outputInFolder(plan.outDir.empty() ? "." : plan.outDir, input);
        if (!names.insert(output).second && !plan.outDir.empty()) {
            error = "two inputs would both be written to " + output;
            return false;
        }
    }
    return true;
}

int viewObject(ProgramIo &io, const std::vector<std::string> &args)
{
    ViewPlan plan;
    std::string error;
    Failing failing{io, "view", false, {}};
    if (!parseViewArguments(args, plan, error)) return failing.fail(kExitUsage, error);
    modeller::Host host;
    if (!loadObject(io, host, plan.input, error) || !writeObjectPage(host, nullptr, plan.page, error))
        return failing.fail(kExitFile, error);
    return kExitOk;
}

int runObject(ProgramIo &io, std::vector<std::string> args, const std::string &modulePath)
{
    RunPlan plan;
    std::string error, page;
    Failing failing{io, "run", wantsJson(args), {}};
    if (!takeViewOption(args, page, error) || !parseRunArguments(args, plan, error))
        return failing.fail(kExitUsage, error);
    if (!page.empty() && plan.inputs.size() > 1)
        return failing.fail(kExitUsage, "--view writes the page of one file's run, not of several");
    if (plan.batchChild) failing.batchInput = plan.inputs.front();
    auto module = loadModule(modulePath, error);
    if (!module) return failing.fail(kExitFile, error);

    // every command must be the module's before anything runs
    std::vector<std::string> names;
    for (const modeller::ServerInfo &server : module->servers()) names.push_back(server.name);
    for (const Step &step : plan.steps)
        if (step.kind == Step::Kind::Command && !module->server(step.command))
            return failing.fail(kExitUsage, "the module has no command " + step.command +
                                                didYouMean(step.command, names) +
                                                " (tessivane list shows its commands)");

    if (plan.inputs.size() > 1) {
        if (!checkBatchInputs(plan, error)) return failing.fail(kExitUsage, error);
        module.reset();
        return runBatch({"run", plan.inputs, plan.shared, plan.outDir, plan.jobs, plan.json, modulePath}, io);
    }

    RunReport report;
    report.input = plan.inputs.front();
    report.output = plan.outDir.empty() ? plan.output : outputInFolder(plan.outDir, report.input);
    // the output is opened before any work, so that a run that could not write it is refused at
    // once; it is put in place only at the end, and removed if the run never gets there
    modeller::OutputFile output;
    modeller::Lwo2Error outputError;
    if (!report.output.empty() && report.output != "-" && !output.open(report.output, outputError))
        return failing.fail(kExitFile, outputError.message());

    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, plan.verbose ? &io.err : nullptr,
                      io.progressDelay);
    modeller::Host host;
    host.journaling = false;
    host.listChangedElements = !page.empty();
    progress.phase("reading " + report.input);
    bool pageWritten = false;
    if (!loadObject(io, host, report.input, report.error)) {
        report.status = kExitFile;
        progress.finish();
        if (!plan.json) return failing.fail(report.status, report.error);
    } else {
        // standard input that holds the object cannot answer panels
        PanelTerminal terminal{&io.in, &io.err, io.terminal && report.input != "-", &progress};
        report.status = runSteps(host, *module, plan, terminal, report);
        if (report.error.empty() && !page.empty()) {
            progress.phase("writing " + page);
            pageWritten = writeObjectPage(host, &report, page, report.error);
            if (!pageWritten) report.status = kExitFile;
        }
        if (report.error.empty() && !report.output.empty()) {
            progress.phase("writing " + report.output);
            report.written = writeObject(io, host, output, outputError, report.output, report.error);
            if (!report.written) report.status = kExitFile;
        }
        progress.finish();
    }
    // with the object on standard output, the report goes to standard error
    std::ostream &reportOut = report.output == "-" ? io.err : io.out;
    if (!plan.json) {
        reportOut << reportText(report);
        if (pageWritten) reportOut << "wrote page " << page << "\n";
    } else if (plan.batchChild) {
        reportOut << reportJson(report) << "\n";
    } else {
        reportOut << jsonDocument("run", report.status, report.error, [&](JsonWriter &json) {
            json.key("files");
            json.beginArray();
            json.raw(reportJson(report));
            json.endArray();
        });
    }
    flushReport(io);  // the report comes before the errors that end it

    // the program's own errors and warnings go to standard error, after the report they end
    if (!report.error.empty()) io.err << "tessivane: " << displayText(report.error) << "\n";
    size_t failed = std::count_if(report.steps.begin(), report.steps.end(),
                                  [](const StepReport &step) { return !step.failure.empty(); });
    if (failed > 0 && report.error.empty())
        io.err << "tessivane: warning: " << failed << (failed == 1 ? " step" : " steps") << " failed"
               << (report.written ? "; " + report.output + " was written all the same (--keep-going)"
                                  : std::string())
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
    std::vector<std::string> args = splitOptionValues(given);
    std::string modulePath = io.defaultModule, error;
    Failing failing{io, "", wantsJson(args), {}};
    if (!takeModule(args, modulePath, error)) return failing.fail(kExitUsage, error);
    if (args.empty()) return failing.fail(kExitUsage, "no subcommand given");

    std::string command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    failing.subcommand = command;
    if (command == "-h" || command == "--help" || command == "help") {
        if (rest.size() > 1) return failing.fail(kExitUsage, "help takes one topic");
        std::string topic = rest.empty() ? std::string() : rest.front();
        std::string help = topic.empty() ? kProgramHelp : topicHelp(topic);
        if (help.empty())
            return failing.fail(kExitUsage, "no help on " + topic + didYouMean(topic, topics()) +
                                                " (topics: the subcommands and the module's commands)");
        io.out << help;
        return kExitOk;
    }
    if (command == "--version" || command == "version") {
        if (wantsHelp(rest)) return io.out << kVersionHelp, kExitOk;
        return showVersion(io, rest, modulePath);
    }
    if (command == "list" || command == "info" || command == "run" || command == "view") {
        if (wantsHelp(rest)) return io.out << topicHelp(command), kExitOk;
        if (command == "list") return listCommands(io, rest, modulePath);
        if (command == "info") return showInfo(io, rest, modulePath);
        if (command == "view") return viewObject(io, rest);
        return runObject(io, rest, modulePath);
    }
    // "tessivane Set_NORM --help"
    if (const CommandHelp *help = commandHelp(command)) {
        if (wantsHelp(rest)) return io.out << help->help, kExitOk;
        return failing.fail(kExitUsage, command + " is a command of the module: run it with \"tessivane run FILE " +
                                            command + "\" (tessivane help " + command + ")");
    }
    failing.subcommand = "";
    return failing.fail(kExitUsage, "unknown subcommand " + command + didYouMean(command, topics()));
}

}  // namespace

int runProgram(const std::vector<std::string> &args, ProgramIo &io)
{
    return reportWritten(io, runCommand(args, io));
}

}  // namespace cli
