// `tessivane run`: the steps on one object in-process, with its report as text or JSON, or on
// several objects as a batch; its arguments are read by run_arguments.h.
#include <algorithm>
#include <cerrno>
#include <new>

#include "batch.h"
#include "batch_pages.h"
#include "child_process.h"
#include "display_text.h"
#include "exit_status.h"
#include "json_document.h"
#include "modeller/formats/object_formats.h"
#include "modeller/io/output_file.h"
#include "object_file.h"
#include "output_names.h"
#include "progress.h"
#include "report.h"
#include "run_arguments.h"
#include "step_runner.h"
#include "subcommands.h"
#include "suggest.h"
#include "system_reason.h"
#include "view_command.h"

namespace cli {

namespace {

const char *const kRunHelpStart = R"(usage: tessivane run FILE... [STEP ...] [-o OUT | --out-dir DIR] [-j N]
           [--base DIR] [--suffix TEXT] [--keep-going] [--allow-empty]
           [--raw-arguments] [-q | -v] [--json]
           [--view PAGE.html | --view-dir PAGES]

Loads the object, takes the steps from left to right and writes the result to
OUT when given; without -o nothing is written and the report says what would
have changed. The module is loaded once for the whole run: a colour map
chosen by one step is there for Copy_VertCol in a later one.

steps:
  --layer LAYERS       the foreground layers, numbered from 1 (default: the
                       file's first layer): all, numbers and ranges (1,3-4),
                       or name=NAME; a layer the file lacks is status 8
  --select SELECTOR    adds to the selection; --select none clears it; one
                       that selects nothing fails the file (status 7)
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
  --raw-arguments      hands each argument to the module as typed, unchecked
                       (Copy_PTag=abc copies all three, as the modeller does)

nothing selected: a command that works on the selection, run with nothing
selected and no --select before it, fails the file (status 7), as does a
--select that selects nothing; the report names it with the values a surf=
or part= selector could have named.
  --allow-empty        runs on past them, still naming them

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
the run (tessivane view --help); --view - writes it to standard output, and
the report to standard error.

many files: "run A.lwo B.lwo ... STEPS --out-dir DIR" takes the same steps on
each file, each in a process of its own, and writes each to DIR in the
folders it has under the current folder, made as needed.
  --base DIR           keeps the folders under DIR instead; an input outside
                       it is refused
  --suffix TEXT        adds TEXT to each output's name, before its extension
-j N runs N files at once (default: one per core); the reports come in the
order given, each failed one ending with its status and reason, then a
summary; the exit status is the highest of any file. What one file lacks (a
layer, an index, a panel entry) fails that file alone (status 8). After the
first FILE, an argument is a file when it holds a dot or a slash, and after
-- every argument is one. --view-dir PAGES writes the page of each file's run
to PAGES as NAME.html (NAME: the file's name) and PAGES/index.html, which
lists every file with its status, the outcome of each step and a link to
its page.

--json prints the report as JSON. Exit statuses as in "tessivane --help".
)";

// Writes the object to the output opened for it, or to the program's standard output for "-".
// outputError is the one the output was opened with, where its failures are described.
bool writeObject(ProgramIo &io, const modeller::Host &host, modeller::OutputFile &output,
                 const modeller::OutputError &outputError, const std::string &path, std::string &error)
{
    if (path != "-") return writeObjectFile(host.scene, host.currentObject, output, outputError, error);
    // made whole first, so that standard output never takes a part of an object
    std::vector<uint8_t> bytes;
    modeller::ObjectFileError fault;
    if (!modeller::writeObject(host.scene, host.currentObject, bytes, fault, path)) {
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

// Several files must not be read from one standard input, nor written over each other; the
// outputs of --out-dir, one per input, are named before anything runs.
bool nameOutputs(const RunPlan &plan, std::vector<std::string> &outputs, std::string &error)
{
    if (plan.inputs.size() > 1 && std::find(plan.inputs.begin(), plan.inputs.end(), "-") != plan.inputs.end()) {
        error = "standard input (-) can be read for one file only";
        return false;
    }
    if (plan.outDir.empty()) return true;
    for (const std::string &input : plan.inputs) {
        if (input == "-") {
            error = "--out-dir names its outputs after their inputs: standard input (-) has no name; use -o";
            return false;
        }
        if (!outputInFolder({plan.outDir, plan.base, plan.suffix}, input, outputs.emplace_back(), error))
            return false;
    }
    std::string shared = sharedOutput(outputs);
    if (!shared.empty()) error = "two inputs would both be written to " + shared;
    return shared.empty();
}

}  // namespace

std::string runHelp()
{
    return kRunHelpStart + std::to_string(modeller::Host::kDefaultBuild) + kRunHelpEnd;
}

int runCommand(ProgramIo &io, std::vector<std::string> args, const std::string &modulePath)
{
    RunPlan plan;
    std::string error, page, viewDir, indexRowFile;
    Failing failing{io, "run", wantsJson(args), {}};
    if (!takeViewOption(args, page, error) || !takeOptionValue(args, "--view-dir", viewDir, error) ||
        !takeOptionValue(args, "--index-row", indexRowFile, error) || !parseRunArguments(args, plan, error))
        return failing.fail(kExitUsage, error);
    if (!page.empty() && plan.inputs.size() > 1)
        return failing.fail(kExitUsage, "--view writes the page of one file's run; for several, --view-dir PAGES");
    if (!viewDir.empty() && plan.inputs.size() < 2)
        return failing.fail(kExitUsage, "--view-dir writes the pages of several files; for one, --view PAGE.html");
    if (!page.empty() &&
        (!pageNamesAnotherFile(page, plan.inputs.front(), error) || !pageNamesAnotherFile(page, plan.output, error)))
        return failing.fail(kExitUsage, error);
    if (page == "-" && plan.output == "-")
        return failing.fail(kExitUsage, "the page and the object cannot both go to standard output (-)");
    if (plan.batchChild) {
        failing.batchInput = plan.inputs.front();
        tellParentOfTemporaries();
    }
    std::vector<std::string> outputs;
    if (!nameOutputs(plan, outputs, error) ||
        (plan.inputs.size() > 1 && !viewDir.empty() && !checkPageNames(viewDir, plan.inputs, error)))
        return failing.fail(kExitUsage, error);
    if (!plan.batchChild && !makeOutputFolders(outputs, error)) return failing.fail(kExitFile, error);

    // the output is opened before any work, so that a run that could not write it is refused at
    // once; it is put in place only at the end, and removed if the run never gets there
    const std::string outputPath = plan.inputs.size() > 1 ? std::string()
                                   : plan.outDir.empty()  ? plan.output
                                                          : outputs.front();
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
        return runBatch(
            {"run", plan.inputs, plan.shared, outputs, plan.jobs, plan.json, modulePath, plan.quiet, viewDir}, io);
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
    // a batch's child leaves its row of the batch's index beside its page
    auto leaveIndexRow = [&] {
        std::string rowError;
        if (!indexRowFile.empty() && !writeTextFile(indexRowFile, indexRow(report, pageWritten ? page : ""), rowError))
            io.err << "tessivane: " << displayText(rowError) << "\n";
    };
    try {
        if (!loadObject(io, host, report.input, report.error)) {
            report.status = kExitFile;
            progress.finish();
            if (!plan.json) {
                leaveIndexRow();
                return failing.fail(report.status, report.error);
            }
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
    } catch (const std::bad_alloc &) {
        // the file's work ends where the host's memory ran out; the output is not put in place
        report.status = kExitOutOfMemory;
        report.error = outOfMemoryWhile(progress.phaseText());
        report.written = false;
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
        reportOut << jsonDocument("run", report.status, report.error, [&](modeller::JsonWriter &json) {
            json.key("files");
            json.beginArray();
            json.raw(reportJson(report));
            json.endArray();
        });
    }
    flushReport(io);  // the report comes before the errors that end it
    leaveIndexRow();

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

}  // namespace cli
