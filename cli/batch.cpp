#include "batch.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "batch_pages.h"
#include "child_process.h"
#include "engine/display_text.h"
#include "engine/exit_status.h"
#include "engine/output_names.h"
#include "engine/report.h"
#include "json_document.h"
#include "progress.h"

namespace cli {

std::vector<std::string> batchChildArguments(const BatchPlan &plan, size_t file)
{
    const std::string &input = plan.inputs[file];
    std::vector<std::string> args = {"--module", plan.module, plan.subcommand, "--batch-child"};
    if (!plan.outputs.empty()) args.insert(args.end(), {"-o", plan.outputs[file]});
    if (!plan.viewDir.empty()) {
        const std::string &page = plan.pages[file];
        args.insert(args.end(),
                    {"--view", page, "--index-row", indexRowPath(page), "--index-link", pageLink(plan.viewDir, page)});
    }
    // the input first, as the first argument that is no option; a name that looks like one is
    // given by a path that does not
    args.push_back(input.size() > 1 && input[0] == '-' ? "./" + input : input);
    args.insert(args.end(), plan.shared.begin(), plan.shared.end());
    return args;
}

std::vector<std::string> batchChildOutputs(const BatchPlan &plan, size_t file)
{
    std::vector<std::string> outputs;
    if (!plan.outputs.empty()) outputs.push_back(plan.outputs[file]);
    if (!plan.viewDir.empty()) {
        const std::string &page = plan.pages[file];
        outputs.insert(outputs.end(), {page, indexRowPath(page)});
    }
    return outputs;
}

namespace {

// The last lines of a batch: how many files went through, how many failed with each status, and
// how many outputs were written.
struct BatchSummary {
    size_t files = 0, done = 0, written = 0;
    std::map<int, size_t> failedByStatus;

    void add(int status, bool wrote)
    {
        ++files;
        if (status == engine::kExitOk)
            ++done;
        else
            ++failedByStatus[status];
        if (wrote) ++written;
    }

    std::string text(bool run) const
    {
        std::string line = "summary: " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
                           std::to_string(done) + " done, " + std::to_string(files - done) + " failed";
        for (auto [status, count] : failedByStatus)
            line += (status == failedByStatus.begin()->first ? " (" : ", ") + std::to_string(count) + " with status " +
                    std::to_string(status);
        line += failedByStatus.empty() ? "" : ")";
        if (run) line += ", " + std::to_string(written) + " written";
        return line + "\n";
    }

    void json(modeller::JsonWriter &json, bool run) const
    {
        json.key("totals");
        json.beginObject();
        json.key("inputs");
        json.value(int64_t(files));
        json.key("done");
        json.value(int64_t(done));
        json.key("failed");
        json.value(int64_t(files - done));
        json.key("failedByStatus");
        json.beginArray();
        for (auto [status, count] : failedByStatus) {
            json.beginObject();
            json.key("status");
            json.value(int64_t(status));
            json.key("count");
            json.value(int64_t(count));
            json.endObject();
        }
        json.endArray();
        json.key("outputsWritten");
        if (run)
            json.value(int64_t(written));
        else
            json.null();
        json.endObject();
    }
};

// Watches a file's report as it passes for what tells that its output was written: the child's
// JSON says so in its own member (a quote inside a text is escaped, so the member cannot be faked
// by a name), its text in the line that ends a report. The report passes a piece at a time, so
// the end of one piece is kept for a mark that the next one completes.
class WrittenMark {
public:
    WrittenMark(bool json, const std::string &output)
        : mark_(output.empty() ? std::string() : json ? ",\"written\":true," : "\nwrote " + engine::displayText(output) + "\n"),
          seen_(json ? "" : "\n")  // the line may start a text report
    {
    }

    void see(std::string_view piece)
    {
        if (mark_.empty() || found_) return;
        seen_.append(piece);
        found_ = seen_.find(mark_) != std::string::npos;
        if (seen_.size() >= mark_.size()) seen_.erase(0, seen_.size() - (mark_.size() - 1));
    }

    bool found() const { return found_; }

private:
    std::string mark_;  // empty: the file has no output to write
    std::string seen_;  // the end of the report so far, shorter than the mark
    bool found_ = false;
};

// Copies a child's JSON report to out as it is, less the line ends after it; false, with nothing
// written, when what the child wrote is no JSON object.
bool copyJsonReport(ChildProcess &child, std::ostream &out, WrittenMark &written)
{
    bool isObject = false, refused = false;
    std::string lineEnds;  // held back until more of the report follows
    child.readOut([&](std::string_view piece) {
        if (refused) return;
        if (!isObject && !(isObject = piece.front() == '{')) {
            refused = true;
            return;
        }
        written.see(piece);
        size_t last = piece.find_last_not_of("\r\n");
        if (last == std::string_view::npos) {
            lineEnds.append(piece);
            return;
        }
        out << lineEnds << piece.substr(0, last + 1);
        lineEnds.assign(piece.substr(last + 1));
    });
    return isObject;
}

// The first of the child's errors, without the program's name: why the file failed.
std::string firstError(const std::string &errors)
{
    std::string line = errors.substr(0, errors.find('\n'));
    constexpr std::string_view kProgram = "tessivane: ";
    return line.starts_with(kProgram) ? line.substr(kProgram.size()) : line;
}

// The status of a file whose child ended, and in failure the report that stands for one the
// child could not give; the reason goes to the child's errors.
int childStatus(const std::string &subcommand, const std::string &input, ChildOutput &output, std::string &failure)
{
    if (output.status >= 0) return output.status;
    // a signal is a fault of its own, which no warning of another file may hide
    int status = output.signal        ? engine::kExitChildSignalled
                 : output.outOfMemory ? engine::kExitOutOfMemory
                                      : engine::kExitFile;
    std::string error = output.signal        ? input + ": " + signalEnding(output.signal)
                        : output.err.empty() ? "tessivane ended without an exit status on " + input
                                             : output.err;
    failure = engine::failedFileJson(subcommand, input, status, error);
    output.err = "tessivane: " + engine::displayText(error) + "\n";
    return status;
}

// Prints one file's report, after those before it; true when the report tells that the file's
// output was written.
bool printFileReport(const BatchPlan &plan, size_t file, ChildProcess &child, int status, const std::string &failure,
                     const std::string &errors, std::ostream &out)
{
    const std::string &input = plan.inputs[file];
    WrittenMark written(plan.json, plan.outputs.empty() ? std::string() : plan.outputs[file]);
    if (plan.json) {
        if (file > 0) out << ",";
        if (!failure.empty() || !copyJsonReport(child, out, written))
            out << (failure.empty()
                        ? engine::failedFileJson(plan.subcommand, input, engine::kExitFile, "no report for " + input)
                        : failure);
        return written.found();
    }
    if (plan.subcommand == "run") out << "== " << engine::displayText(input) << "\n";
    if (failure.empty())
        child.readOut([&](std::string_view piece) {
            out << piece;
            written.see(piece);
        });
    // the reason is on standard error too, where it would not be beside the file's report
    if (status != engine::kExitOk && !errors.empty())
        out << "failed with status " << status << ": " << firstError(errors) << "\n";
    return written.found();
}

// The errors of many files are told apart by the file's name: "tessivane: FILE: ...".
void passErrorsOn(const std::string &errors, const std::string &input, std::ostream &err)
{
    constexpr std::string_view kProgram = "tessivane: ";
    // the child shows the file's name escaped, as the line starts
    const std::string name = engine::displayText(input);
    for (size_t start = 0; start < errors.size();) {
        size_t end = errors.find('\n', start);
        end = end == std::string::npos ? errors.size() : end + 1;
        std::string_view line = std::string_view(errors).substr(start, end - start);
        if (line.starts_with(kProgram)) line.remove_prefix(kProgram.size());
        err << kProgram << (line.starts_with(name) ? "" : name + ": ") << line;
        start = end;
    }
}

// Writes the index page of the batch's pages and the summary; returns the batch's status.
int finishBatch(const BatchPlan &plan, const std::vector<std::string> &indexRows, const BatchSummary &summary,
                int worst, ProgramIo &io)
{
    std::string indexError;
    if (!plan.viewDir.empty() && !writeBatchIndex(plan.viewDir, indexRows, indexError)) {
        io.err << "tessivane: " << engine::displayText(indexError) << "\n";
        worst = std::max(worst, int(engine::kExitFile));
    }
    const bool run = plan.subcommand == "run";
    if (plan.json)
        io.out << jsonStreamedTail(worst, {}, [&](modeller::JsonWriter &json) { summary.json(json, run); });
    else
        io.out << summary.text(run);
    return worst;
}

// The children running, oldest first, and how many may run at once.
struct RunningChildren {
    std::deque<std::unique_ptr<ChildProcess>> children;
    size_t next = 0;  // the file whose child starts next
    unsigned jobs = 1;
    bool slowed = false;  // fewer run at once than asked for, which is told once
    int64_t since = 0;    // when the batch started
};

// Told once, when the batch has just run out of descriptors or processes. The undefined-behaviour
// sanitizer's check of a stream's vtable reads memory through a pipe, which a process out of
// descriptors cannot make, so under the sanitizers that check is left out here.
__attribute__((no_sanitize("vptr"))) void tellSlowed(ProgramIo &io, Progress &progress, int lacked, unsigned jobs)
{
    progress.suspend();
    io.err << "tessivane: warning: cannot run more files at once (" << std::strerror(lacked) << "): " << jobs
           << " at once from here\n";
    progress.resume();
}

// Starts children for the next files up to as many at once as may run. One that cannot start for
// want of descriptors or processes while others run waits for one of them to end, and from then on
// no more run at once than ran then; only with none running does its file fail.
void startChildren(const BatchPlan &plan, RunningChildren &running, ProgramIo &io, Progress &progress)
{
    while (running.next < plan.inputs.size() && running.children.size() < running.jobs) {
        auto child = std::make_unique<ChildProcess>(io.programPath, batchChildArguments(plan, running.next),
                                                    ChildWrites{batchChildOutputs(plan, running.next), running.since});
        int lacked = child->lackedResource();
        if (lacked && !running.children.empty()) {
            running.jobs = unsigned(running.children.size());
            if (!running.slowed) tellSlowed(io, progress, lacked, running.jobs);
            running.slowed = true;
            return;
        }
        running.children.push_back(std::move(child));
        ++running.next;
    }
}

}  // namespace

int runBatch(const BatchPlan &plan, ProgramIo &io)
{
    RunningChildren running;
    running.jobs = plan.jobs ? plan.jobs : std::max(1u, std::thread::hardware_concurrency());
    running.since = std::time(nullptr);
    std::vector<std::string> indexRows;
    int worst = engine::kExitOk;
    BatchSummary summary;
    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, nullptr, io.progressDelay);
    stopChildrenOnSignals();
    if (plan.json) io.out << jsonStreamedHead(plan.subcommand);
    for (size_t done = 0; done < plan.inputs.size(); ++done) {
        startChildren(plan, running, io, progress);
        // the oldest first: the reports come out in the order given
        const std::string &input = plan.inputs[done];
        progress.phase("file " + std::to_string(done + 1) + " of " + std::to_string(plan.inputs.size()) + ": " + input);
        std::unique_ptr<ChildProcess> child = std::move(running.children.front());
        running.children.pop_front();
        ChildOutput output = child->wait();
        std::string failure;  // the report of a child that gave none
        int status = childStatus(plan.subcommand, input, output, failure);
        output.err += output.kept;
        worst = std::max(worst, status);
        if (!plan.viewDir.empty()) {
            std::string row = takeIndexRow(indexRowPath(plan.pages[done]));
            indexRows.push_back(row.empty() ? failedIndexRow(input, status, "no report for " + input) : row);
        }
        progress.suspend();  // the line leaves the terminal while the file's report and errors are printed
        bool wrote = printFileReport(plan, done, *child, status, failure, output.err, io.out);
        child.reset();
        summary.add(status, wrote);
        passErrorsOn(output.err, input, io.err);
        progress.resume();
    }
    progress.finish();
    return finishBatch(plan, indexRows, summary, worst, io);
}

}  // namespace cli
