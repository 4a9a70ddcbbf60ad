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
    std::vector<std::string> reports;
    int worst = kExitOk;
    size_t next = 0;
    Progress progress(io.errTerminal && !plan.quiet ? &io.err : nullptr, nullptr, io.progressDelay);
    stopChildrenOnSignals();
    for (size_t done = 0; done < plan.inputs.size(); ++done) {
        while (next < plan.inputs.size() && running.size() < jobs) {
            running.push_back(std::make_unique<ChildProcess>(io.programPath, childArguments(plan, plan.inputs[next])));
            ++next;
        }
        // the oldest first: the reports come out in the order given
        progress.phase("file " + std::to_string(done + 1) + " of " + std::to_string(plan.inputs.size()) + ": " +
                       plan.inputs[done]);
        ChildOutput output = running.front()->wait();
        running.pop_front();
        const std::string &input = plan.inputs[done];
        int status = output.status;
        std::string report = output.out;
        if (status < 0) {
            // a signal is a fault of its own, which no warning of another file may hide
            status = output.signal ? kExitChildSignalled : output.outOfMemory ? kExitOutOfMemory : kExitFile;
            std::string error = output.signal        ? input + ": " + signalEnding(output.signal)
                                : output.err.empty() ? "tessivane ended without an exit status on " + input
                                                     : output.err;
            report = plan.json ? jsonFileFailure(plan.subcommand, input, status, error) : std::string();
            output.err = "tessivane: " + displayText(error) + "\n";
        }
        worst = std::max(worst, status);
        progress.suspend();  // the line leaves the terminal while the file's report and errors are printed
        if (plan.json) {
            while (!report.empty() && (report.back() == '\n' || report.back() == '\r'))
                report.pop_back();
            if (report.empty() || report.front() != '{')
                report = jsonFileFailure(plan.subcommand, input, kExitFile, "no report for " + input);
            reports.push_back(report);
        } else {
            if (plan.subcommand == "run") io.out << "== " << displayText(input) << "\n";
            io.out << report;
        }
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
    if (plan.json)
        io.out << jsonDocument(plan.subcommand, worst, {}, [&](modeller::JsonWriter &json) {
            json.key("files");
            json.beginArray();
            for (const std::string &report : reports)
                json.raw(report);
            json.endArray();
        });
    return worst;
}

}  // namespace cli
