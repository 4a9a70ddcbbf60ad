/*
 * Takes the steps of a run in order on one host and records in the report what each command did.
 * Steps that are no command change what later ones find: the foreground layers, the selection, the
 * mode, the build or the queue of answers. While a command runs, the host calls back into
 * PanelAnswering for its panels; a failure there is only noted, and takeSteps turns it into an
 * exit status once host.run has returned. The first failure ends the run.
 */
#include "session.h"

#include <algorithm>
#include <deque>

#include "answers.h"
#include "display_text.h"
#include "exit_status.h"
#include "terminal_panel.h"

namespace cli {

namespace {

using modeller::PanelAnswer;
using modeller::PanelRecord;

// Answers the host's panels: scripted answers first, then the terminal. What went wrong is kept
// for the step to report once the command has returned.
struct PanelAnswering {
    // The queue lives as long as the run and is filled by Answer steps, so answers given before a
    // command wait there until a panel takes them.
    std::deque<PanelAnswer> queued;
    const PanelTerminal *terminal = nullptr;
    std::vector<std::vector<AnswerReport>> sources;  // per panel record of the current command
    std::string missing;                              // the title of the first panel left without an answer
    std::string refused;                              // why a scripted answer did not fit its panel

    std::optional<PanelAnswer> answer(const modeller::Host &host, const PanelRecord &panel)
    {
        // The panel's place in host.panels is found from its address, so the host must pass a
        // reference into that vector and not a copy. The place ties the answer's source to the
        // right record when the report is made.
        size_t index = static_cast<size_t>(&panel - host.panels.data());
        if (sources.size() <= index) sources.resize(index + 1);
        // A scripted answer is used up even when it does not fit. The refusal is then kept in
        // refused, and the host gets no answer.
        if (!queued.empty()) {
            PanelAnswer answer = inEntryBytes(panel, queued.front());
            queued.pop_front();
            if (!fits(panel, answer)) return std::nullopt;
            sources[index].push_back({answerText(answer), "script"});
            return answer;
        }
        if (terminal->interactive) {
            PanelAnswer answer = inEntryBytes(panel, askInTerminal(panel, *terminal->in, *terminal->out));
            sources[index].push_back({answerText(answer), "terminal"});
            return answer;
        }
        if (missing.empty()) missing = panel.title;  // the first one left, which the user must answer first
        return std::nullopt;
    }

    // A name typed in UTF-8 for an entry stored in code page 932 is handed on as the entry's bytes.
    static PanelAnswer inEntryBytes(const PanelRecord &panel, PanelAnswer answer)
    {
        // An entry with exactly the typed bytes wins over one that matches only through namesText,
        // and answers that are no text pass through unchanged. A text that names no entry is
        // returned as typed, for fits to judge.
        if (answer.kind != PanelAnswer::Kind::Text ||
            std::find(panel.entries.begin(), panel.entries.end(), answer.text) != panel.entries.end())
            return answer;
        for (const std::string &entry : panel.entries)
            if (namesText(answer.text, entry)) return PanelAnswer::withText(entry);
        return answer;
    }

    bool fits(const PanelRecord &panel, const PanelAnswer &answer)
    {
        bool list = panel.service == PanelRecord::Service::Classic;
        // Entries count from 0 here, so a panel of 3 takes 0 to 2. A negative number becomes a
        // huge one in the cast and is refused as well.
        if (answer.kind == PanelAnswer::Kind::Index && static_cast<size_t>(answer.number) >= panel.entries.size())
            refused = "answer " + answerText(answer) + " is past the " + std::to_string(panel.entries.size()) +
                      " entries of panel \"" + panel.title + "\"";
        else if (list && answer.kind == PanelAnswer::Kind::Text &&
                 std::find(panel.entries.begin(), panel.entries.end(), answer.text) == panel.entries.end())
            refused = "answer " + answerText(answer) + " names no entry of panel \"" + panel.title + "\"";
        // Nothing resets refused during a run, so after one refusal no later scripted answer fits
        // either.
        return refused.empty();
    }
};

PanelReport panelReport(const PanelRecord &record, std::vector<AnswerReport> answers)
{
    PanelReport panel;
    bool list = record.service == PanelRecord::Service::Classic;
    panel.title = record.title;
    panel.control = list ? "list" : "field";
    panel.label = record.labels.empty() ? std::string() : record.labels.front();
    panel.entries = record.entries;
    // The host's index may point at no entry, as -1 does; the report then shows an empty text.
    auto entry = [&](int index) {
        return index >= 0 && static_cast<size_t>(index) < record.entries.size() ? record.entries[index] : std::string();
    };
    panel.initial = list ? entry(record.initialIndex) : record.initialText;
    panel.answers = std::move(answers);
    // accepted is looked at first; cancelled is what remains when the panel was neither accepted
    // nor left unanswered.
    panel.outcome = record.accepted ? "accepted" : record.unanswered ? "unanswered" : "cancelled";
    if (record.accepted) panel.result = list ? entry(record.resultIndex) : record.resultText.value_or("");
    return panel;
}

std::string layerNumbers(const modeller::Object &object)
{
    std::vector<int> numbers;
    for (const modeller::Layer &layer : object.layers) numbers.push_back(layer.number + 1);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text.empty() ? "none" : text;
}

// The foreground layers as the modeller numbers them, from 1; a file's layer 0 is layer 1.
bool setLayers(modeller::Object &object, const std::vector<int> &numbers, std::string &error)
{
    // The new foreground is built aside and assigned at the end, so a missing layer leaves the old
    // one as it was. It holds places in object.layers, not layer numbers, sorted and without
    // repeats: a layer named twice counts once.
    std::vector<uint32_t> layers;
    for (int number : numbers) {
        int index = object.layerIndex(number - 1);
        if (index < 0) {
            error = "the object has no layer " + std::to_string(number) + " (its layers: " + layerNumbers(object) + ")";
            return false;
        }
        layers.push_back(static_cast<uint32_t>(index));
    }
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    object.foreground = layers;
    return true;
}

int takeSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const std::vector<Step> &steps,
              PanelAnswering &answering, RunReport &report)
{
    for (const Step &step : steps) {
        // The object is looked up again for each step, so that no reference to it is held while a
        // command runs and may change the scene.
        modeller::Object &object = host.scene.object(host.currentObject);
        switch (step.kind) {
        case Step::Kind::Layer:
            if (!setLayers(object, step.layers, report.error)) return kExitUsage;
            continue;
        case Step::Kind::Select:
        case Step::Kind::Deselect:
            if (!applySelection(host.scene, host.currentObject, step.selection, step.kind == Step::Kind::Select,
                                report.error)) {
                report.error = step.given + ": " + report.error;
                return kExitUsage;
            }
            continue;
        case Step::Kind::Mode:
            host.selectionMode = step.mode;
            continue;
        case Step::Kind::Answer:
            answering.queued.push_back(step.answer);
            continue;
        case Step::Kind::Build:
            host.setBuild(step.build);
            continue;
        case Step::Kind::Command:
            break;
        }

        // one command, with fresh records of what it did
        host.clearRecords();
        answering.sources.clear();
        StepReport done;
        done.step = step.given;
        done.command = step.command;
        done.argument = step.argument;
        done.result = host.run(module, step.command, step.argument);
        // Panels without an answer may have left sources shorter than host.panels; the resize
        // gives them empty lists, so the loop below can index both.
        answering.sources.resize(host.panels.size());
        for (size_t i = 0; i < host.panels.size(); ++i)
            done.panels.push_back(panelReport(host.panels[i], answering.sources[i]));
        done.messages = host.messages;
        done.changes = host.changes;
        // The step is added before the checks below, so a command that ends the run is still in
        // the report. done is moved from here, which is why the result is read through back().
        report.steps.push_back(std::move(done));

        // a panel that could not be answered spoils the run, whatever the command made of it
        if (!answering.refused.empty()) {
            report.error = answering.refused;
            return kExitUsage;
        }
        // A missing answer is tested before the command's own result, since a command left without
        // its panel may well return non-zero and the user needs the cause, not the effect.
        if (!answering.missing.empty()) {
            report.error = "panel \"" + answering.missing + "\" of " + step.command +
                           " needs an answer: give --answer TEXT (a name, #N for entry N, or cancel) before " +
                           step.command + ", or run from a terminal";
            return kExitNoAnswer;
        }
        if (report.steps.back().result != 0) {
            report.error = step.command + " returned " + std::to_string(report.steps.back().result);
            return kExitCommandFailed;
        }
    }
    return kExitOk;
}

}  // namespace

int runSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const std::vector<Step> &steps,
             const PanelTerminal &terminal, RunReport &report)
{
    PanelAnswering answering;
    answering.terminal = &terminal;
    // The responder refers to the local answering, so it is taken off the host again before this
    // function returns. terminal is held by address and must last as long as the steps.
    host.responder = [&](const PanelRecord &panel) { return answering.answer(host, panel); };
    int status = takeSteps(host, module, steps, answering, report);
    host.responder = nullptr;
    return status;
}

}  // namespace cli
