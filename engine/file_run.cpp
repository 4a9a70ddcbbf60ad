#include "file_run.h"

#include <algorithm>
#include <new>

#include "exit_status.h"
#include "object_file.h"
#include "object_page.h"
#include "output_names.h"
#include "session.h"

namespace engine {

bool runFile(const modeller::ModuleLibrary &module, const RunPlan &plan, FileRun &run, const RunFace &face,
             RunReport &report, bool &pageWritten)
{
    // the phase under way, which a failed allocation is told by
    std::string phase;
    RunFace watched = face;
    watched.phase = [&](const std::string &next) {
        phase = next;
        if (face.phase) face.phase(next);
    };
    report.input = run.input;
    report.output = run.output.path;
    pageWritten = false;
    modeller::Host host;
    setUpHost(host, !run.page.empty());
    watched.phase("reading " + report.input);
    try {
        if (!openObject(host, report.input, run.standardInput, report.error)) {
            report.status = kExitFile;
            return false;
        }
        report.status = runSteps(host, module, plan, watched, report);
        if (report.error.empty() && !run.page.empty()) {
            watched.phase("writing " + run.page);
            pageWritten = writeObjectPage(host, &report, run.page, *run.pageOutput, report.error);
            if (!pageWritten) report.status = kExitFile;
        }
        if (report.error.empty() && !report.output.empty()) {
            watched.phase("writing " + report.output);
            report.written = writeObject(host, run.output, report.error);
            if (!report.written) report.status = kExitFile;
        }
    } catch (const std::bad_alloc &) {
        // the file's work ends where the host's memory ran out; the output is not put in place
        report.status = kExitOutOfMemory;
        report.error = outOfMemoryWhile(phase);
        report.written = false;
    }
    return true;
}

bool nameOutputs(const RunPlan &plan, const std::vector<std::string> &alsoWritten, std::vector<std::string> &outputs,
                 std::string &error)
{
    if (plan.inputs.size() > 1 && std::find(plan.inputs.begin(), plan.inputs.end(), "-") != plan.inputs.end()) {
        error = "standard input (-) can be read for one file only";
        return false;
    }
    for (size_t at = 0; !plan.outDir.empty() && at < plan.inputs.size(); ++at) {
        if (plan.inputs[at] == "-") {
            error = "--out-dir names its outputs after their inputs: standard input (-) has no name; use -o";
            return false;
        }
        if (!outputInFolder({plan.outDir, plan.base, plan.suffix}, plan.inputs[at], outputs.emplace_back(), error))
            return false;
    }
    std::string shared = sharedOutput(outputs);
    if (!shared.empty()) {
        error = "two inputs would both be written to " + shared;
        return false;
    }
    std::vector<std::string> written = outputs;
    written.insert(written.end(), alsoWritten.begin(), alsoWritten.end());
    error = replacedInput(plan.inputs, written, outputs.size());
    return error.empty();
}

}  // namespace engine
