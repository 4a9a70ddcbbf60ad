// `tessivane run`: the steps on one object in-process, with its report as text or JSON, or on
// several objects as a batch; its arguments are read by run_arguments.h.
#include <algorithm>

#include "batch.h"
#include "batch_pages.h"
#include "child_process.h"
#include "engine/display_text.h"
#include "engine/exit_status.h"
#include "engine/file_run.h"
#include "engine/object_page.h"
#include "engine/output_names.h"
#include "engine/report.h"
#include "engine/run_arguments.h"
#include "engine/session.h"
#include "engine/step_runner.h"
#include "file_lists.h"
#include "json_document.h"
#include "modeller/formats/object_formats.h"
#include "modeller/io/output_file.h"
#include "progress.h"
#include "subcommands.h"
#include "terminal_panel.h"
#include "view_command.h"

namespace cli {

namespace {

const char *const kRunHelpStart = R"(usage: tessivane run FILE... [STEP ...] [-o OUT | --out-dir DIR] [-j N]
           [--base DIR] [--suffix TEXT] [--files-from LIST [--null]]
           [--no-glob] [--keep-going] [--allow-empty]
           [--raw-arguments] [--name-encoding ENC] [-q | -v] [--json]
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

new names: a name an answer gives that no entry has (a new map's) is written
in code page 932 when the file's names (layers, tags, maps, surfaces) are in
it and it holds the name, in UTF-8 otherwise; the report and info mark a name
in code page 932 so.
  --name-encoding ENC  utf-8 or cp932: writes new names so, whatever the
                       file's names are (one code page 932 lacks stays UTF-8)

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
  --files-from LIST    takes the files LIST names too, one path a line (- for
                       standard input), read as UTF-8 (on Windows, in the
                       ANSI code page when it is not): no command line
                       limits how many
  --null               the paths of LIST each end in NUL, not a line end
  --no-glob            takes * and ? in FILE as they are: on Windows the
                       program expands them itself, as other systems'
                       shells do
-j N runs N files at once (default: one per core); the reports come in the
order given, each failed one ending with its status and reason, then a
summary; the exit status is the highest of any file. What one file lacks (a
layer, an index, a panel entry) fails that file alone (status 8). After the
first FILE, an argument is a file when it holds a dot or a slash, and after
-- every argument is one. --view-dir PAGES writes the page of each file's run
to PAGES as NAME.html (NAME: the file's name), in the folders it has under
the current folder or --base as --out-dir keeps them, made as needed, and
PAGES/index.html, which lists every file with its status, the outcome of
each step and a link to its page.

--json prints the report as JSON. Exit statuses as in "tessivane --help".
)";

// What run is asked beyond the steps: a page of the run, the pages of a batch, and the row of a
// batch's index a child leaves beside its page, with the link to that page.
struct RunPages {
    std::string page, viewDir, indexRowFile, indexLink;
};

// What the pages asked can be, given the inputs. False with the reason in error.
bool checkRunPages(const engine::RunPlan &plan, const RunPages &pages, std::string &error)
{
    if (!pages.page.empty() && plan.inputs.size() > 1) {
        error = "--view writes the page of one file's run; for several, --view-dir PAGES";
        return false;
    }
    if (!pages.viewDir.empty() && plan.inputs.size() < 2) {
        error = "--view-dir writes the pages of several files; for one, --view PAGE.html";
        return false;
    }
    if (!pages.page.empty() && (!engine::pageNamesAnotherFile(pages.page, plan.inputs.front(), error) ||
                                !engine::pageNamesAnotherFile(pages.page, plan.output, error)))
        return false;
    if (pages.page == "-" && plan.output == "-") {
        error = "the page and the object cannot both go to standard output (-)";
        return false;
    }
    return true;
}

// The arguments, the inputs they name, and what they ask that cannot be done whatever the files
// hold. The exit status, with the reason in error.
int readRunArguments(ProgramIo &io, std::vector<std::string> args, engine::RunPlan &plan, RunPages &pages,
                     std::string &error)
{
    if (!takeViewOption(args, pages.page, error) || !takeOptionValue(args, "--view-dir", pages.viewDir, error) ||
        !takeOptionValue(args, "--index-row", pages.indexRowFile, error) ||
        !takeOptionValue(args, "--index-link", pages.indexLink, error))
        return engine::kExitUsage;
    plan.pagesFolder = !pages.viewDir.empty();
    if (!engine::parseRunArguments(args, plan, error)) return engine::kExitUsage;
    // a batch's child is given its one file as it was found
    FileLists lists{plan.filesFrom, plan.nullSeparated, plan.noGlob || plan.batchChild};
    if (int status = gatherInputs(io, lists, plan.inputs, error)) return status;
    if (!engine::checkRunInputs(plan, error) || !checkRunPages(plan, pages, error)) return engine::kExitUsage;
    return engine::kExitOk;
}

// The report as the run was asked for it, on standard output, or on standard error when the
// object or the page took standard output.
void printReport(ProgramIo &io, const engine::RunPlan &plan, const engine::RunReport &report, const RunPages &pages,
                 bool pageWritten)
{
    io.outHoldsObject = report.output == "-" || pages.page == "-";
    std::ostream &reportOut = io.outHoldsObject ? io.err : io.out;
    if (!plan.json) {
        reportOut << engine::reportText(report);
        if (pageWritten) reportOut << "wrote page " << engine::displayText(pages.page) << "\n";
    } else if (plan.batchChild) {
        reportOut << engine::reportJson(report) << "\n";
    } else {
        reportOut << jsonDocument("run", report.status, report.error, [&](modeller::JsonWriter &json) {
            json.key("files");
            json.beginArray();
            json.raw(engine::reportJson(report));
            json.endArray();
        });
    }
}

// The program's own errors and warnings go to standard error, after the report they end.
void printEnding(ProgramIo &io, const engine::RunReport &report)
{
    if (!report.error.empty()) io.err << "tessivane: " << engine::displayText(report.error) << "\n";
    size_t failed = std::count_if(report.steps.begin(), report.steps.end(),
                                  [](const engine::StepReport &step) { return !step.failure.empty(); });
    if (failed > 0 && report.error.empty())
        io.err << "tessivane: warning: " << failed << (failed == 1 ? " step" : " steps") << " failed"
               << (report.written
                       ? "; " + engine::displayText(report.output) + " was written all the same (--keep-going)"
                       : std::string())
               << "\n";
}

// One file in this process, its output opened before: the steps, the page and the output, then
// the report.
int runOneFile(ProgramIo &io, const engine::RunPlan &plan, const RunPages &pages, const modeller::ModuleLibrary &module,
               engine::ObjectOutput output, Failing &failing)
{
    output.standardOutput = &io.out;
    engine::FileRun run{plan.inputs.front(), io.inFile, pages.page, &io.out, output};
    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, plan.verbose ? &io.err : nullptr,
                      io.progressDelay);
    engine::RunFace face = terminalFace(io.in, io.err, progress);
    // standard input that holds the object cannot answer panels
    if (!io.terminal || run.input == "-") face.ask = nullptr;
    engine::RunReport report;
    bool pageWritten = false;
    bool read = engine::runFile(module, plan, run, face, report, pageWritten);
    progress.finish();
    // a batch's child leaves its row of the batch's index beside its page
    auto leaveIndexRow = [&] {
        std::string rowError;
        if (!pages.indexRowFile.empty() &&
            !writeTextFile(pages.indexRowFile, indexRow(report, pageWritten ? pages.indexLink : ""), rowError))
            io.err << "tessivane: " << engine::displayText(rowError) << "\n";
    };
    if (!read && !plan.json) {
        leaveIndexRow();
        return failing.fail(report.status, report.error);
    }
    printReport(io, plan, report, pages, pageWritten);
    flushReport(io);  // the report comes before the errors that end it
    leaveIndexRow();
    printEnding(io, report);
    return report.status;
}

}  // namespace

std::string runHelp()
{
    return kRunHelpStart + std::to_string(modeller::Host::kDefaultBuild) + kRunHelpEnd;
}

int runCommand(ProgramIo &io, std::vector<std::string> args, const std::string &modulePath)
{
    engine::RunPlan plan;
    RunPages pages;
    std::string error;
    Failing failing{io, "run", wantsJson(args), {}};
    if (int status = readRunArguments(io, std::move(args), plan, pages, error)) return failing.fail(status, error);
    if (plan.batchChild) {
        failing.batchInput = plan.inputs.front();
        tellParentOfTemporaries();
    }
    if (plan.output == "-" || pages.page == "-") keepOutputBytes(io);
    // the pages and their index are named first, so that none of them can replace an input either
    std::vector<std::string> outputs, batchPages;
    if (!pages.viewDir.empty() && !namePages(pages.viewDir, plan.base, plan.inputs, batchPages, error))
        return failing.fail(engine::kExitUsage, error);
    std::vector<std::string> pagesAndIndex = batchPages;
    if (!pages.viewDir.empty()) pagesAndIndex.push_back(indexPath(pages.viewDir));
    if (!engine::nameOutputs(plan, pagesAndIndex, outputs, error))
        return failing.fail(engine::kExitUsage, error);
    if (!plan.batchChild && (!engine::makeOutputFolders(outputs, error) || !engine::makeOutputFolders(batchPages, error)))
        return failing.fail(engine::kExitFile, error);

    // the output is opened before any work, so that a run that could not write it is refused at
    // once; it is put in place only at the end, and removed if the run never gets there
    modeller::OutputFile file;
    modeller::OutputError fileError;
    engine::ObjectOutput output;
    output.path = plan.inputs.size() > 1 ? std::string() : plan.outDir.empty() ? plan.output : outputs.front();
    output.file = &file;
    output.fileError = &fileError;
    if (!output.path.empty() && output.path != "-" && !file.open(output.path, fileError))
        return failing.fail(engine::kExitFile, fileError.message());

    auto module = engine::loadModule(modulePath, error);
    if (!module) return failing.fail(engine::kExitFile, error);
    // every command must be the module's before anything runs
    if (!engine::checkCommands(*module, plan.steps, error)) return failing.fail(engine::kExitUsage, error);

    if (plan.inputs.size() > 1) {
        module.reset();
        return runBatch({"run", plan.inputs, plan.shared, outputs, plan.jobs, plan.json, modulePath, plan.quiet,
                         pages.viewDir, batchPages},
                        io);
    }
    return runOneFile(io, plan, pages, *module, output, failing);
}

}  // namespace cli
