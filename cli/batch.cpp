#include "batch.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

#include "child_process.h"
#include "exit_status.h"
#include "json_document.h"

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
    args.insert(args.end(), plan.shared.begin(), plan.shared.end());
    // the input last, where no option can take it for one
    if (std::find(plan.shared.begin(), plan.shared.end(), "--") == plan.shared.end()) args.push_back("--");
    args.push_back(input);
    return args;
}

// A file whose child gave no report of its own.
std::string failedFileJson(const std::string &subcommand, const std::string &input, const std::string &error)
{
    JsonWriter json;
    json.beginObject();
    json.text("input", input);
    if (subcommand == "run") {
        json.key("output");
        json.null();
        json.key("steps");
        json.beginArray();
        json.endArray();
        json.key("written");
        json.value(false);
    }
    json.key("error");
    json.value(error);
    json.key("status");
    json.value(int64_t(kExitFile));
    json.endObject();
    return json.text();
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
    for (size_t done = 0; done < plan.inputs.size(); ++done) {
        while (next < plan.inputs.size() && running.size() < jobs) {
            running.push_back(std::make_unique<ChildProcess>(io.programPath, childArguments(plan, plan.inputs[next])));
            ++next;
        }
        // the oldest first: the reports come out in the order given
        ChildOutput output = running.front()->wait();
        running.pop_front();
        const std::string &input = plan.inputs[done];
        int status = output.status;
        std::string report = output.out;
        if (status < 0) {
            status = kExitFile;
            std::string error = output.err.empty() ? "tessivane ended without an exit status on " + input : output.err;
            report = plan.json ? failedFileJson(plan.subcommand, input, error) : std::string();
            output.err = "tessivane: " + error + "\n";
        }
        worst = std::max(worst, status);
        if (plan.json) {
            while (!report.empty() && (report.back() == '\n' || report.back() == '\r'))
                report.pop_back();
            if (report.empty() || report.front() != '{')
                report = failedFileJson(plan.subcommand, input, "no report for " + input);
            reports.push_back(report);
        } else {
            if (plan.subcommand == "run") io.out << "== " << input << "\n";
            io.out << report;
        }
        io.err << output.err;
    }
    if (plan.json)
        io.out << jsonDocument(plan.subcommand, worst, {}, [&](JsonWriter &json) {
            json.key("files");
            json.beginArray();
            for (const std::string &report : reports)
                json.raw(report);
            json.endArray();
        });
    return worst;
}

}  // namespace cli
