/*
 * Turns what a run recorded into the text report and the JSON objects, and only reads the records.
 * reportText and reportJson both walk the steps in order, and a step's JSON comes from writeStep
 * alone, so stepJson gives the same object that stands in the full report. The text places each
 * empty selection between the steps by its beforeStep, while the JSON lists them after the steps
 * with that number. The JSON helpers append to one writer, so the order of their calls is the
 * order of the members.
 */
#include "report.h"

#include <algorithm>

#include "display_text.h"
#include "modeller/io/json_writer.h"

namespace engine {

namespace {

// Names come from the file and answers from the user: shown decoded, with control characters escaped.
std::string quote(const std::string &text)
{
    return "\"" + displayText(text) + "\"";
}

// Builds one line from left to right and leaves out what is empty. A list titled Axis with the
// entries X, Y and Z, no label, and answered Z by the script reads: panel "Axis": list (3 entries:
// "X", "Y", "Z"), Z from the script, accepted with "Z". Without entries the colon goes too: (0
// entries).
std::string panelText(const PanelReport &panel)
{
    std::string text = "  panel " + quote(panel.title) + ": " + panel.control;
    if (!panel.label.empty()) text += " " + quote(panel.label);
    text += " (" + std::to_string(panel.entries.size()) + (panel.entries.size() == 1 ? " entry" : " entries");
    for (size_t i = 0; i < panel.entries.size(); ++i)
        text += (i ? ", " : ": ") + quote(panel.entries[i]);
    text += ")";
    for (const AnswerReport &answer : panel.answers)
        text += ", " + answer.answer + " from the " + answer.source;
    text += ", " + std::string(panelOutcomeName(panel.outcome));
    if (panel.outcome == PanelOutcome::Accepted) text += " with " + quote(panel.result);
    return text + "\n";
}

std::string counted(uint32_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The noun follows the total, not the selected number: 1 of 6 polygons, 0 of 1 point. The source
// line is added only when there is a source element.
std::string workedOnText(const modeller::WorkedOn &worked)
{
    std::string text = worked.layers.size() == 1 ? "  layer " : worked.layers.empty() ? "  no layer" : "  layers ";
    for (size_t i = 0; i < worked.layers.size(); ++i)
        text += (i ? ", " : "") + std::to_string(worked.layers[i]);
    text += ", mode " + std::string(modeller::modeName(worked.mode)) + ": " + std::to_string(worked.selectedPolygons) + " of " +
            counted(worked.polygons, "polygon", "polygons") + " and " + std::to_string(worked.selectedPoints) + " of " +
            counted(worked.points, "point", "points") + " selected\n";
    if (const std::optional<modeller::SourceElement> &source = worked.source)
        text += std::string("  source: ") + (source->polygon ? "polygon " : "point ") + std::to_string(source->index) +
                ", the last selected (on layer " + std::to_string(source->layer) + ")\n";
    return text;
}

}  // namespace

const char *panelOutcomeName(PanelOutcome outcome)
{
    // There is no default case, so a compiler that warns of unhandled enumerators points here when
    // an outcome is added; until it has its own case it would read as not shown.
    switch (outcome) {
    case PanelOutcome::Accepted: return "accepted";
    case PanelOutcome::Cancelled: return "cancelled";
    case PanelOutcome::Refused: return "refused";
    case PanelOutcome::Unanswered: return "unanswered";
    case PanelOutcome::NotShown: break;
    }
    return "not shown";
}

// Joins the parts that apply: a created map with 3 values set and none removed ends in ": created,
// 3 set". Counts of zero are left out, and with no part at all the text stops without a colon.
std::string changeText(const modeller::EditChange &change)
{
    std::string type = displayText(modeller::lwidText(change.type));
    std::string text = change.isTag ? "tag " + type : "map " + type + " " + nameText(change.map);
    std::vector<std::string> parts;
    if (change.mapCreated) parts.push_back("created");
    if (change.set) parts.push_back(std::to_string(change.set) + " set");
    if (change.removed) parts.push_back(std::to_string(change.removed) + " removed");
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : ": ") + parts[i];
    return text;
}

// beforeStep is an index into the steps, and several selections may share it; they keep the order
// in which they were recorded. The number of steps itself stands for the place after the last one.
std::string emptySelectionsText(const RunReport &report, size_t beforeStep)
{
    std::string text;
    for (const EmptySelection &empty : report.emptySelections)
        if (empty.beforeStep == beforeStep)
            text += emptySelectionText(empty) + (empty.allowed ? " (--allow-empty)" : std::string()) + "\n";
    return text;
}

std::string reportText(const RunReport &report)
{
    std::string text;
    for (size_t number = 0; number < report.steps.size(); ++number) {
        const StepReport &step = report.steps[number];
        text += emptySelectionsText(report, number);
        text += step.step + ": ";
        if (!step.failure.empty())
            text += "failed, " + displayText(step.failure) + " (result " + std::to_string(step.result) + ")\n";
        else
            text += "result " + std::to_string(step.result) + "\n";
        text += workedOnText(step.workedOn);
        for (const PanelReport &panel : step.panels)
            text += panelText(panel);
        for (const modeller::Message &message : step.messages) {
            text += "  " + std::string(modeller::messageKindName(message.kind)) + ": " + quote(message.line1);
            if (message.line2) text += " / " + quote(*message.line2);
            text += "\n";
        }
        if (step.changes.empty()) text += "  changed nothing\n";
        for (const modeller::EditChange &change : step.changes)
            text += "  changed " + changeText(change) + "\n";
    }
    // The loop ends with the last step's index, so selections met after that step need this call:
    // with two steps, those whose beforeStep is 2.
    text += emptySelectionsText(report, report.steps.size());
    // why the run stopped is the program's own error, on standard error
    bool changed = std::any_of(report.steps.begin(), report.steps.end(),
                               [](const StepReport &step) { return !step.changes.empty(); });
    // The order of the tests matters: a written output first, then a named one that was not
    // written, then a run without an output that stopped or changed nothing. What is left is a run
    // with changes, no error and no output named, and only there does the hint about -o hold.
    if (report.written)
        text += "wrote " + displayText(report.output) + "\n";
    else if (!report.output.empty())
        text += "nothing written to " + displayText(report.output) + "\n";
    else if (!report.error.empty() || !changed)
        text += "nothing written\n";
    else
        text += "nothing written (no -o given): the changes above would be kept\n";
    return text;
}

namespace {

void writeWorkedOn(modeller::JsonWriter &json, const modeller::WorkedOn &worked)
{
    json.key("foreground");
    json.beginArray();
    for (int layer : worked.layers)
        json.value(int64_t(layer));
    json.endArray();
    json.key("mode");
    json.value(modeller::modeName(worked.mode));
    // counts over the foreground layers
    json.key("selectedPoints");
    json.value(int64_t(worked.selectedPoints));
    json.key("foregroundPoints");
    json.value(int64_t(worked.points));
    json.key("selectedPolygons");
    json.value(int64_t(worked.selectedPolygons));
    json.key("foregroundPolygons");
    json.value(int64_t(worked.polygons));
    json.key("source");
    const std::optional<modeller::SourceElement> &source = worked.source;
    // The return skips whatever follows, so a member added after the source would be missing from
    // each step without one; put new members above this key.
    if (!source) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("element");
    json.value(source->polygon ? "polygon" : "point");
    json.key("index");
    json.value(int64_t(source->index));
    json.key("layer");
    json.value(int64_t(source->layer));
    json.endObject();
}

void writePanel(modeller::JsonWriter &json, const PanelReport &panel)
{
    json.beginObject();
    json.text("title", panel.title);
    json.key("control");
    json.value(panel.control);
    json.text("label", panel.label);
    json.texts("entries", panel.entries);
    json.text("initial", panel.initial);
    json.key("answers");
    json.beginArray();
    for (const AnswerReport &answer : panel.answers) {
        json.beginObject();
        json.key("answer");
        json.value(answer.answer);
        json.key("from");
        json.value(answer.source);
        json.endObject();
    }
    json.endArray();
    json.key("outcome");
    json.value(panelOutcomeName(panel.outcome));
    // The key is written for every outcome, so scripts find the same members in each panel; null
    // tells that nothing was accepted.
    if (panel.outcome == PanelOutcome::Accepted) {
        json.text("value", panel.result);
    } else {
        json.key("value");
        json.null();
    }
    json.endObject();
}

void writeStep(modeller::JsonWriter &json, const StepReport &step)
{
    json.beginObject();
    // the step as given is Name or Name=ARG
    size_t equals = step.step.find('=');
    json.key("command");
    // Splits at the first equals sign only: Name=a=b gives the command Name and the argument a=b.
    // Without one, equals is npos and substr takes the whole step.
    json.value(std::string_view(step.step).substr(0, equals));
    json.key("argument");
    // Name and Name= both give null. Without the npos test, npos + 1 would wrap to 0 and the whole
    // step would be written as its own argument.
    if (equals == std::string::npos || equals + 1 == step.step.size())
        json.null();
    else
        json.value(std::string_view(step.step).substr(equals + 1));
    writeWorkedOn(json, step.workedOn);
    const viewer::StepOutcome outcome = stepOutcome(step);
    viewer::writeOutcomeMembers(json, outcome);
    json.key("panels");
    json.beginArray();
    for (const PanelReport &panel : step.panels)
        writePanel(json, panel);
    json.endArray();
    viewer::writeMessagesMember(json, outcome);
    json.key("changes");
    json.beginArray();
    for (const modeller::EditChange &change : step.changes) {
        json.beginObject();
        viewer::writeChangeMembers(json, change);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeEmptySelection(modeller::JsonWriter &json, const EmptySelection &empty)
{
    json.beginObject();
    json.key("selector");
    json.valueOrNull(empty.selector);
    json.key("command");
    json.valueOrNull(empty.command);
    json.key("tagType");
    json.valueOrNull(empty.tagType);
    json.texts("tagValues", empty.values);
    if (empty.nearest.empty()) {
        json.key("didYouMean");
        json.null();
    } else {
        json.text("didYouMean", empty.nearest);
    }
    json.key("allowed");
    json.value(empty.allowed);
    // The same number read from the other side: a selection met before the step at index 2 came
    // after 2 steps.
    json.key("afterSteps");
    json.value(int64_t(empty.beforeStep));
    json.endObject();
}

}  // namespace

// Filled by position, so the order here must match the members of viewer::StepOutcome. The step
// must outlive what is returned; a temporary would leave the outcome referring to texts that are
// gone.
viewer::StepOutcome stepOutcome(const StepReport &step)
{
    return {step.result, step.failure, step.status, step.messages};
}

std::string stepJson(const StepReport &step)
{
    modeller::JsonWriter json;
    writeStep(json, step);
    return json.text();
}

std::string reportJson(const RunReport &report)
{
    modeller::JsonWriter json;
    json.beginObject();
    json.text("input", report.input);
    json.key("output");
    json.valueOrNull(report.output);
    json.key("steps");
    json.beginArray();
    for (const StepReport &step : report.steps)
        writeStep(json, step);
    json.endArray();
    json.key("emptySelections");
    json.beginArray();
    for (const EmptySelection &empty : report.emptySelections)
        writeEmptySelection(json, empty);
    json.endArray();
    json.key("keepGoing");
    json.value(report.keepGoing);
    json.key("written");
    json.value(report.written);
    json.key("error");
    json.valueOrNull(report.error);
    json.key("status");
    json.value(int64_t(report.status));
    json.endObject();
    return json.text();
}

std::string failedFileJson(const std::string &subcommand, const std::string &input, int status,
                           const std::string &error)
{
    modeller::JsonWriter json;
    json.beginObject();
    json.text("input", input);
    // A failed file of run still has output, steps and written, as in reportJson, so a script can
    // look these up before it knows of the failure. For another subcommand only input, error and
    // status are written.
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
    json.value(int64_t(status));
    json.endObject();
    return json.text();
}

}  // namespace engine
