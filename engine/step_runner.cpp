#include "step_runner.h"

#include <algorithm>
#include <deque>

#include "answers.h"
#include "command_table.h"
#include "display_text.h"
#include "exit_status.h"

namespace engine {

namespace {

using modeller::PanelAnswer;
using modeller::PanelRecord;

// Answers the host's panels for one command: its own scripted answers first, then the user.
// What went wrong is kept for the step to report once the command has returned.
struct PanelAnswering {
    const RunFace *face = nullptr;
    NameEncoding encoding = NameEncoding::AsTheFile;  // of a new name
    std::string opener;                              // the command and its step, for the user
    std::deque<GivenAnswer> queued;                  // the command's answers not yet taken
    std::vector<std::vector<AnswerReport>> sources;  // per panel record of the command
    std::string missing;                             // the title of the first panel left without an answer
    std::string refused;                             // why a scripted answer did not fit its panel
    std::vector<bool> refusedAt;                     // per panel record: its scripted answer did not fit
    std::string cancelled;                           // the title of a panel cancelled at the terminal

    void start(const Step &step, const std::string &label)
    {
        opener = label;
        queued.assign(step.answers.begin(), step.answers.end());
        sources.clear();
        refusedAt.clear();
        missing.clear();
        refused.clear();
        cancelled.clear();
    }

    std::optional<PanelAnswer> answer(const modeller::Host &host, const PanelRecord &panel)
    {
        size_t index = static_cast<size_t>(&panel - host.panels.data());
        if (sources.size() <= index) sources.resize(index + 1);
        if (refusedAt.size() <= index) refusedAt.resize(index + 1);
        if (!queued.empty()) {
            PanelAnswer answer = inEntryBytes(panel, queued.front().answer, newNamesInCp932(host, panel));
            queued.pop_front();
            std::string misfit = whyNotFit(panel, answer);
            if (!misfit.empty()) {
                sources[index].push_back({answerText(answer), "script"});
                refusedAt[index] = true;
                if (refused.empty()) refused = misfit;
            }
            // after a refused answer the run is spoilt: no later panel takes one
            if (!refused.empty()) return std::nullopt;
            sources[index].push_back({answerText(answer), "script"});
            return answer;
        }
        if (face->ask) {
            PanelAnswer answer = inEntryBytes(panel, face->ask(panel, opener), newNamesInCp932(host, panel));
            sources[index].push_back({answerText(answer), "terminal"});
            if (answer.kind == PanelAnswer::Kind::Cancel && cancelled.empty()) cancelled = panel.title;
            return answer;
        }
        if (missing.empty()) missing = panel.title;  // the first one left, which the user must answer first
        return std::nullopt;
    }

    // A name typed for an entry is handed on as the entry's bytes, whichever of UTF-8 and code page
    // 932 each is in; a new name is written in code page 932 when it is to be and the code page
    // holds it, in UTF-8 otherwise.
    static PanelAnswer inEntryBytes(const PanelRecord &panel, PanelAnswer answer, bool codePage)
    {
        if (answer.kind != PanelAnswer::Kind::Text ||
            std::find(panel.entries.begin(), panel.entries.end(), answer.text) != panel.entries.end())
            return answer;
        for (const std::string &entry : panel.entries)
            if (namesText(answer.text, entry)) return PanelAnswer::withText(entry);
        std::string bytes;
        if (codePage && encodeCp932(decodeText(answer.text).utf8, bytes))
            answer.text = bytes;
        else
            answer.text = decodeText(answer.text).utf8;
        return answer;
    }

    // Whether a new name goes in code page 932: as --name-encoding says, or when the names the file
    // holds already (its layers', tags', maps' and surfaces', and the panel's entries) are in it,
    // so that the modeller shows the new one among them the same way.
    bool newNamesInCp932(const modeller::Host &host, const PanelRecord &panel) const
    {
        if (encoding != NameEncoding::AsTheFile) return encoding == NameEncoding::Cp932;
        auto inCodePage = [](const std::string &name) { return decodeText(name).decoded; };
        const modeller::Object &object = host.scene.object(host.currentObject);
        return std::any_of(panel.entries.begin(), panel.entries.end(), inCodePage) ||
               std::any_of(object.layers.begin(), object.layers.end(),
                           [&](const modeller::Layer &layer) { return inCodePage(layer.name); }) ||
               std::any_of(object.texts.begin(), object.texts.end(), inCodePage) ||
               std::any_of(object.vmaps.begin(), object.vmaps.end(),
                           [&](const modeller::VMap &map) { return inCodePage(map.name); });
    }

    // Why the panel cannot take the answer; empty when it can.
    static std::string whyNotFit(const PanelRecord &panel, const PanelAnswer &answer)
    {
        bool list = panel.service == PanelRecord::Service::Classic;
        if (answer.kind == PanelAnswer::Kind::Index && static_cast<size_t>(answer.number) >= panel.entries.size())
            return "answer " + answerText(answer) + " is past the " + std::to_string(panel.entries.size()) +
                   (panel.entries.size() == 1 ? " entry" : " entries") + " of panel \"" + panel.title + "\"";
        if (list && answer.kind == PanelAnswer::Kind::Text &&
            std::find(panel.entries.begin(), panel.entries.end(), answer.text) == panel.entries.end())
            return "answer " + answerText(answer) + " names no entry of panel \"" + panel.title + "\"";
        return {};
    }
};

PanelReport panelReport(const PanelRecord &record, std::vector<AnswerReport> answers, bool refused)
{
    PanelReport panel;
    bool list = record.service == PanelRecord::Service::Classic;
    panel.title = record.title;
    panel.control = list ? "list" : "field";
    panel.label = record.labels.empty() ? std::string() : record.labels.front();
    panel.entries = record.entries;
    auto entry = [&](int index) {
        return index >= 0 && static_cast<size_t>(index) < record.entries.size() ? record.entries[index] : std::string();
    };
    panel.initial = list ? entry(record.initialIndex) : record.initialText;
    panel.answers = std::move(answers);
    panel.outcome = record.accepted           ? PanelOutcome::Accepted
                    : refused                 ? PanelOutcome::Refused
                    : record.unanswered       ? PanelOutcome::Unanswered
                    : !record.answers.empty() ? PanelOutcome::Cancelled
                                              : PanelOutcome::NotShown;
    if (record.accepted) panel.result = list ? entry(record.resultIndex) : record.resultText.value_or("");
    return panel;
}

// The foreground layers as the modeller numbers them, from 1; a file's layer 0 is layer 1. A
// number given alone must be there, a range takes the layers it holds, a name those of that name.
bool setLayers(modeller::Object &object, const LayerChoice &choice, std::string &error)
{
    std::vector<uint32_t> layers;
    for (uint32_t index = 0; index < object.layers.size(); ++index) {
        const modeller::Layer &layer = object.layers[index];
        uint32_t number = static_cast<uint32_t>(layer.number + 1);
        bool chosen = choice.all || (!choice.name.empty() && namesText(choice.name, layer.name)) ||
                      std::any_of(choice.ranges.begin(), choice.ranges.end(), [&](const IndexRange &range) {
                          return number >= range.first && number <= range.last;
                      });
        if (chosen) layers.push_back(index);
    }
    for (const IndexRange &range : choice.ranges)
        if (range.first == range.last && object.layerIndex(static_cast<int>(range.first) - 1) < 0) {
            error = "the object has no layer " + std::to_string(range.first) + " (its layers: " + layerNumbers(object) +
                    ")";
            return false;
        }
    if (layers.empty()) {
        std::string names;
        for (const modeller::Layer &layer : object.layers)
            if (!layer.name.empty()) names += (names.empty() ? "" : ", ") + ("\"" + displayText(layer.name) + "\"");
        error = !choice.name.empty() ? "the object has no layer named \"" + displayText(choice.name) +
                                           "\" (its layer names: " + (names.empty() ? "none" : names) + ")"
                                     : "the object has none of those layers (its layers: " + layerNumbers(object) + ")";
        return false;
    }
    object.foreground = layers;
    return true;
}

// The first way a step that ran failed, with its exit status: it returned non-zero, it gave a
// warning or an error message, or a panel of it was cancelled at the terminal.
void judgeStep(StepReport &done, const std::string &cancelled)
{
    if (done.result != 0) {
        done.failure = "returned " + std::to_string(done.result);
        done.status = kExitCommandFailed;
        return;
    }
    for (const modeller::Message &message : done.messages) {
        if (message.kind == modeller::MessageKind::Info) continue;
        done.failure = std::string(message.kind == modeller::MessageKind::Warning ? "warned" : "gave the error") +
                       " \"" + message.line1 + "\"" + (message.line2 ? " / \"" + *message.line2 + "\"" : "");
        done.status = kExitCommandWarned;
        return;
    }
    if (!cancelled.empty()) {
        done.failure = "had its panel \"" + cancelled + "\" cancelled at the terminal";
        done.status = kExitNoAnswer;
    }
}

std::string answersLeft(const std::deque<GivenAnswer> &left)
{
    std::string text;
    for (const GivenAnswer &answer : left)
        text += (text.empty() ? "" : ", ") + ("--answer " + answer.given);
    return text;
}

// A fault of the script, found once its command has run, spoils the run whatever the command
// made of it: an answer that did not fit, a panel without an answer, an answer left unused. Marks
// the step failed and returns the error, empty when there is none. An answer is the script's
// fault only when no file could have used it: one left unused by a command of a panel that failed
// before it (it warned, gave an error, returned non-zero) was left so for the file's own reason,
// and the step keeps the failure and status judgeStep gave it.
std::string scriptFault(const PanelAnswering &answering, const Step &step, size_t panelsShown, bool inBatch,
                        StepReport &done)
{
    if (!answering.refused.empty()) {
        done.failure = "an answer did not fit its panel";
        done.status = kExitFileLacks;
        return answering.refused;
    }
    if (!answering.missing.empty()) {
        done.failure = "panel \"" + answering.missing + "\" had no answer";
        done.status = kExitNoAnswer;
        return "panel \"" + answering.missing + "\" of " + step.command +
               " needs an answer: give --answer TEXT (a name, #N for entry N, or cancel) before " + step.command +
               (inBatch ? " (a batch answers panels from --answer only)" : ", or run from a terminal");
    }
    if (!answering.queued.empty()) {
        const std::string unused = answersLeft(answering.queued) + " given for " + step.given + " went unused: it ";
        const CommandEntry *entry = findCommand(step.command);
        if (done.status != kExitOk && entry && entry->showsPanel)
            return unused + done.failure + (panelsShown == 0 ? " before its panel" : " before its next panel");
        done.failure = "an answer went unused";
        done.status = kExitUsage;
        return unused + "showed " +
               (panelsShown == 0   ? "no panel"
                : panelsShown == 1 ? "1 panel"
                                   : std::to_string(panelsShown) + " panels");
    }
    return {};
}

// A selection that selected nothing goes in the report, where it comes among the steps, and stops
// the run unless --allow-empty.
bool stopsTheRun(EmptySelection empty, const RunPlan &plan, RunReport &report)
{
    empty.beforeStep = report.steps.size();
    empty.allowed = plan.allowEmpty;
    report.emptySelections.push_back(empty);
    if (plan.allowEmpty) return false;
    report.error = emptySelectionText(empty) + "; --allow-empty runs on past it";
    return true;
}

int commandCount(const std::vector<Step> &steps)
{
    return static_cast<int>(
        std::count_if(steps.begin(), steps.end(), [](const Step &step) { return step.kind == Step::Kind::Command; }));
}

// A step that readies the scene for the commands after it: the layers, the selection, the mode or
// the host's build. Returns the status that stops the run, or kExitOk.
int takeSetting(modeller::Host &host, const Step &step, const RunPlan &plan, RunReport &report)
{
    modeller::Object &object = host.scene.object(host.currentObject);
    switch (step.kind) {
    case Step::Kind::Layer:
        if (!setLayers(object, step.layers, report.error)) {
            report.error = step.given + ": " + report.error;
            return kExitFileLacks;
        }
        return kExitOk;
    case Step::Kind::Select:
    case Step::Kind::Deselect: {
        size_t matched = 0;
        if (!applySelection(host.scene, host.currentObject, step.selection, step.kind == Step::Kind::Select,
                            report.error, &matched)) {
            report.error = step.given + ": " + report.error;
            return kExitFileLacks;
        }
        // --select none is explicit; what --deselect finds unselected is no loss
        if (matched > 0 || step.kind == Step::Kind::Deselect || step.selection.target == Selector::Target::Nothing)
            return kExitOk;
        if (stopsTheRun(emptySelection(host.scene, host.currentObject, step.selection,
                                       step.given.substr(step.given.find(' ') + 1)),
                        plan, report))
            return kExitNothingSelected;
        return kExitOk;
    }
    case Step::Kind::Mode: host.selectionMode = step.mode; return kExitOk;
    case Step::Kind::Build: host.setBuild(step.build); return kExitOk;
    case Step::Kind::Command: break;
    }
    return kExitOk;
}

// A command that works on the selection, about to run with nothing selected.
bool worksOnNothing(const Step &step, const StepReport &done)
{
    const CommandEntry *entry = findCommand(step.command);
    return entry && entry->worksOnSelection && done.workedOn.selectedPoints == 0 && done.workedOn.selectedPolygons == 0;
}

// Runs the command of the step and adds what it did, and how it ended, to done.
void runStepCommand(modeller::Host &host, const modeller::ModuleLibrary &module, const Step &step,
                    PanelAnswering &answering, StepReport &done)
{
    done.result = host.run(module, step.command, step.argument);
    answering.sources.resize(host.panels.size());
    answering.refusedAt.resize(host.panels.size());
    for (size_t i = 0; i < host.panels.size(); ++i)
        done.panels.push_back(panelReport(host.panels[i], answering.sources[i], answering.refusedAt[i]));
    done.messages = host.messages;
    done.changes = host.changes;
    judgeStep(done, answering.cancelled);
}

size_t panelsShown(const StepReport &done)
{
    return std::count_if(done.panels.begin(), done.panels.end(),
                         [](const PanelReport &panel) { return panel.outcome != PanelOutcome::NotShown; });
}

int takeSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const RunPlan &plan,
              PanelAnswering &answering, RunReport &report)
{
    const int commands = commandCount(plan.steps);
    int number = 0;
    int status = kExitOk;
    bool selectionGiven = false;  // a --select or --deselect came before, none included
    for (const Step &step : plan.steps) {
        if (step.kind != Step::Kind::Command) {
            selectionGiven = selectionGiven || step.kind == Step::Kind::Select || step.kind == Step::Kind::Deselect;
            if (int stop = takeSetting(host, step, plan, report); stop != kExitOk) return stop;
            continue;
        }

        // one command, with fresh records of what it did
        const std::string label = "step " + std::to_string(++number) + " of " + std::to_string(commands);
        if (answering.face->phase) answering.face->phase(label + ": " + step.given);
        host.clearRecords();
        answering.start(step, step.given + " (" + label + ")");
        StepReport done;
        done.step = step.given;
        done.workedOn = workedOn(host, step.command);
        if (!selectionGiven && worksOnNothing(step, done)) {
            EmptySelection unselected;
            unselected.command = step.given;
            if (stopsTheRun(unselected, plan, report)) return kExitNothingSelected;
        }
        runStepCommand(host, module, step, answering, done);
        std::string fault = scriptFault(answering, step, panelsShown(done), plan.batchChild, done);
        report.steps.push_back(std::move(done));
        const StepReport &ran = report.steps.back();
        if (!fault.empty()) {
            report.error = fault;
            return ran.status;
        }
        if (ran.status == kExitOk) continue;
        if (status == kExitOk) status = ran.status;
        if (!plan.keepGoing) {
            report.error = step.given + " " + ran.failure;
            return ran.status;
        }
    }
    return status;
}

}  // namespace

int runSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const RunPlan &plan, const RunFace &face,
             RunReport &report)
{
    PanelAnswering answering;
    answering.face = &face;
    answering.encoding = plan.nameEncoding;
    report.keepGoing = plan.keepGoing;
    host.responder = [&](const PanelRecord &panel) { return answering.answer(host, panel); };
    int status = takeSteps(host, module, plan, answering, report);
    host.responder = nullptr;
    return status;
}

std::string layerNumbers(const modeller::Object &object)
{
    std::vector<int> numbers;
    for (const modeller::Layer &layer : object.layers)
        numbers.push_back(layer.number + 1);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text.empty() ? "none" : text;
}

}  // namespace engine
