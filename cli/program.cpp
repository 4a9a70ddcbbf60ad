#include "program.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

#include "batch.h"
#include "command_help.h"
#include "display_text.h"
#include "element_list.h"
#include "exit_status.h"
#include "json_document.h"
#include "modeller/hosting/host.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/loader/module_loader.h"
#include "modeller/loader/module_version.h"
#include "modeller/io/output_file.h"
#include "object_file.h"
#include "object_info.h"
#include "program_help.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "steps.h"
#include "suggest.h"
#include "system_reason.h"
#include "view_command.h"

namespace cli {

namespace {

constexpr const char *kVersion = "tessivane 1.0.0";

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
        io.err << "tessivane: " << displayText(error) << "\n";
        if (status == kExitUsage) io.err << "(tessivane --help tells how to use it)\n";
        if (json && !batchInput.empty())
            io.out << jsonFileFailure(subcommand, batchInput, status, error) << "\n";
        else if (json)
            io.out << jsonFailure(subcommand, status, error);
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
    if (path == "-" && io.inFile < 0) {
        error = "-: there is no standard input to read";
        return false;
    }
    if (path == "-") {
        read = modeller::readLwo2OpenFile(host.scene, io.inFile, "-", object, fault);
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
                 const modeller::OutputError &outputError, const std::string &path, std::string &error)
{
    if (path != "-") return writeObjectFile(host.scene, host.currentObject, output, outputError, error);
    // made whole first, so that standard output never takes a part of an object
    std::vector<uint8_t> bytes;
    modeller::Lwo2Error fault;
    if (!modeller::writeLwo2(host.scene, host.currentObject, bytes, fault)) {
        fault.path = path;
        error = fault.message();
        return false;
    }
    errno = 0;
    io.out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    if (io.out) return true;
    error = "cannot write the object to standard output" + systemReason(errno);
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
                if (help)
                    json.value(help->summary);
                else
                    json.null();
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
    Failing failing{io, "version", wantsJson(args), {}};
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
    if (plan.inputs.size() > 1) {
        if (std::find(plan.inputs.begin(), plan.inputs.end(), "-") != plan.inputs.end())
            return failing.fail(kExitUsage, "standard input (-) can be read for one file only");
        return runBatch({"info", plan.inputs, plan.shared, {}, plan.jobs, plan.json, modulePath}, io);
    }

    const std::string &input = plan.inputs.front();
    modeller::Host host;
    int status = loadObject(io, host, input, error) ? kExitOk : kExitFile;
    if (status != kExitOk) io.err << "tessivane: " << displayText(error) << "\n";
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
    if (status == kExitOk)
        file.null();
    else
        file.value(error);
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
    Failing failing{io, "view", wantsJson(args), {}};
    if (!parseViewArguments(args, plan, error)) return failing.fail(kExitUsage, error);
    modeller::Host host;
    io.outHoldsObject = plan.page == "-";
    if (!loadObject(io, host, plan.input, error) || !writeObjectPage(host, nullptr, plan.page, io.out, error))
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
    if (!page.empty() &&
        (!pageNamesAnotherFile(page, plan.inputs.front(), error) || !pageNamesAnotherFile(page, plan.output, error)))
        return failing.fail(kExitUsage, error);
    if (page == "-" && plan.output == "-")
        return failing.fail(kExitUsage, "the page and the object cannot both go to standard output (-)");
    if (plan.batchChild) failing.batchInput = plan.inputs.front();
    if (plan.inputs.size() > 1 && !checkBatchInputs(plan, error)) return failing.fail(kExitUsage, error);

    // the output is opened before any work, so that a run that could not write it is refused at
    // once; it is put in place only at the end, and removed if the run never gets there
    const std::string outputPath = plan.inputs.size() > 1 ? std::string()
                                   : plan.outDir.empty()  ? plan.output
                                                          : outputInFolder(plan.outDir, plan.inputs.front());
    modeller::OutputFile output;
    modeller::OutputError outputError;
    if (!outputPath.empty() && outputPath != "-" && !output.open(outputPath, outputError))
        return failing.fail(kExitFile, outputError.message());

    auto module = loadModule(modulePath, error);
    if (!module) return failing.fail(kExitFile, error);

    // every command must be the module's before anything runs
    std::vector<std::string> names;
    for (const modeller::ServerInfo &server : module->servers())
        names.push_back(server.name);
    for (const Step &step : plan.steps)
        if (step.kind == Step::Kind::Command && !module->server(step.command))
            return failing.fail(kExitUsage, "the module has no command " + step.command +
                                                didYouMean(step.command, names) +
                                                " (tessivane list shows its commands)");

    if (plan.inputs.size() > 1) {
        module.reset();
        return runBatch({"run", plan.inputs, plan.shared, plan.outDir, plan.jobs, plan.json, modulePath, plan.quiet},
                        io);
    }

    RunReport report;
    report.input = plan.inputs.front();
    report.output = outputPath;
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
            pageWritten = writeObjectPage(host, &report, page, io.out, report.error);
            if (!pageWritten) report.status = kExitFile;
        }
        if (report.error.empty() && !report.output.empty()) {
            progress.phase("writing " + report.output);
            report.written = writeObject(io, host, output, outputError, report.output, report.error);
            if (!report.written) report.status = kExitFile;
        }
        progress.finish();
    }
    // with the object or the page on standard output, the report goes to standard error
    io.outHoldsObject = report.output == "-" || page == "-";
    std::ostream &reportOut = io.outHoldsObject ? io.err : io.out;
    if (!plan.json) {
        reportOut << reportText(report);
        if (pageWritten) reportOut << "wrote page " << displayText(page) << "\n";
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
               << (report.written ? "; " + displayText(report.output) + " was written all the same (--keep-going)"
                                  : std::string())
               << "\n";
    return report.status;
}

// A report that cannot reach standard output (a full disk, a closed pipe) is an error too; a run
// that failed otherwise keeps its own status.
int reportWritten(ProgramIo &io, int status)
{
    flushReport(io);
    if (!io.out.fail() || io.outHoldsObject) return status;
    io.err << "tessivane: cannot write the report to standard output" << systemReason(io.outFailure) << "\n";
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
        // --json only shapes its failure
        rest.erase(std::remove(rest.begin(), rest.end(), "--json"), rest.end());
        if (rest.size() > 1) return failing.fail(kExitUsage, "help takes one topic");
        std::string topic = rest.empty() ? std::string() : rest.front();
        std::string help = topic.empty() ? programHelp() : topicHelp(topic);
        if (help.empty())
            return failing.fail(kExitUsage, "no help on " + topic + didYouMean(topic, topics()) +
                                                " (topics: the subcommands and the module's commands)");
        io.out << help;
        return kExitOk;
    }
    if (command == "--version" || command == "version") {
        if (wantsHelp(rest)) return io.out << topicHelp("version"), kExitOk;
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
