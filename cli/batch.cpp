#include "batch.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

#include "child_process.h"
#include "display_text.h"
#include "exit_status.h"
#include "json_document.h"
#include "progress.h"

namespace cli {

namespace {

std::string fileName(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> childArguments(const BatchPlan &plan, const std::string &input)
{
    std::vector<std::string> args = {"--module", plan.module, plan.subcommand, "--batch-child"};
    if (!plan.outDir.empty()) args.insert(args.end(), {"-o", outputInFolder(plan.outDir, input)});
    // the input first, as the first argument that is no option; a name that looks like one is
    // given by a path that does not
    args.push_back(input.size() > 1 && input[0] == '-' ? "./" + input : input);
    args.insert(args.end(), plan.shared.begin(), plan.shared.end());
    return args;
}

// Copies a child's JSON report to out as it is, less the line ends after it; false, with nothing
// written, when what the child wrote is no JSON object.
bool copyJsonReport(ChildProcess &child, std::ostream &out)
{
    bool isObject = false, refused = false;
    std::string lineEnds;  // held back until more of the report follows
    child.readOut([&](std::string_view piece) {
        if (refused) return;
        if (!isObject && !(isObject = piece.front() == '{')) {
            refused = true;
            return;
        }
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

}  // namespace

std::string outputInFolder(const std::string &folder, const std::string &input)
{
    bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder + (separated ? "" : "/") + fileName(input);
}

int runBatch(const BatchPlan &plan, ProgramIo &io)
{
    unsigned jobs = plan.jobs ? plan.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::deque<std::unique_ptr<ChildProcess>> running;
    int worst = kExitOk;
    size_t next = 0;
    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, nullptr, io.progressDelay);
    stopChildrenOnSignals();
    if (plan.json) io.out << jsonStreamedHead(plan.subcommand);
    for (size_t done = 0; done < plan.inputs.size(); ++done) {
        while (next < plan.inputs.size() && running.size() < jobs) {
            running.push_back(std::make_unique<ChildProcess>(io.programPath, childArguments(plan, plan.inputs[next])));
            ++next;
        }
        // the oldest first: the reports come out in the order given
        progress.phase("file " + std::to_string(done + 1) + " of " + std::to_string(plan.inputs.size()) + ": " +
                       plan.inputs[done]);
        std::unique_ptr<ChildProcess> child = std::move(running.front());
        running.pop_front();
        ChildOutput output = child->wait();
        const std::string &input = plan.inputs[done];
        int status = output.status;
        std::string failure;  // the report of a child that gave none
        if (status < 0) {
            // a signal is a fault of its own, which no warning of another file may hide
            status = output.signal ? kExitChildSignalled : output.outOfMemory ? kExitOutOfMemory : kExitFile;
            std::string error = output.signal        ? input + ": " + signalEnding(output.signal)
                                : output.err.empty() ? "tessivane ended without an exit status on " + input
                                                     : output.err;
            failure = jsonFileFailure(plan.subcommand, input, status, error);
            output.err = "tessivane: " + displayText(error) + "\n";
        }
        worst = std::max(worst, status);
        progress.suspend();  // the line leaves the terminal while the file's report and errors are printed
        if (plan.json) {
            if (done > 0) io.out << ",";
            if (!failure.empty() || !copyJsonReport(*child, io.out))
                io.out << (failure.empty()
                               ? jsonFileFailure(plan.subcommand, input, kExitFile, "no report for " + input)
                               : failure);
        } else {
            if (plan.subcommand == "run") io.out << "== " << displayText(input) << "\n";
            if (failure.empty()) child->readOut([&](std::string_view piece) { io.out << piece; });
        }
        child.reset();
        // the errors of many files are told apart by the file's name: "tessivane: FILE: ..."
        constexpr std::string_view kProgram = "tessivane: ";
        for (size_t start = 0; start < output.err.size();) {
            size_t end = output.err.find('\n', start);
            end = end == std::string::npos ? output.err.size() : end + 1;
            std::string_view line = std::string_view(output.err).substr(start, end - start);
            if (line.starts_with(kProgram)) line.remove_prefix(kProgram.size());
            // the child shows the file's name escaped, as the line starts
            std::string name = displayText(input);
            io.err << kProgram << (line.starts_with(name) ? "" : name + ": ") << line;
            start = end;
        }
        progress.resume();
    }
    progress.finish();
    if (plan.json) io.out << jsonStreamedTail(worst, {});
    return worst;
}

}  // namespace cli
