// The report of `tessivane run`: for every command step what it was handed (layers, mode,
// selection, source), its result, its messages in order, the panels it showed with how they were
// answered, what it changed and whether it failed; then what became of the output. Printed as text for people or as
// JSON for scripts, with the same content.
#pragma once

#include <string>
#include <vector>

#include "empty_selection.h"
#include "modeller/hosting/host.h"
#include "modeller/hosting/worked_on.h"
#include "viewer/step_record.h"

namespace engine {

struct AnswerReport {
    std::string answer;  // as answerText gives it
    std::string source;  // "script" (--answer) or "terminal"
};

// What became of a panel a command made.
enum class PanelOutcome {
    Accepted,
    Cancelled,
    Refused,     // its scripted answer did not fit
    Unanswered,  // no answer was given and there was no terminal to ask
    NotShown,    // created but never opened
};

// The outcome as the report and its JSON name it: "accepted", "cancelled", "refused", "unanswered"
// or "not shown".
const char *panelOutcomeName(PanelOutcome outcome);

struct PanelReport {
    std::string title;
    std::string control;  // "field" for a text field with presets, "list" for a popup list
    std::string label;
    std::vector<std::string> entries;
    std::string initial;  // the field's first text, or the list entry first shown
    std::vector<AnswerReport> answers;
    PanelOutcome outcome = PanelOutcome::NotShown;
    std::string result;  // the text or entry handed back when accepted
};

struct StepReport {
    std::string step;  // the command step as given: Name or Name=ARG
    modeller::WorkedOn workedOn;
    int result = 0;
    std::vector<modeller::Message> messages;
    std::vector<PanelReport> panels;
    std::vector<modeller::EditChange> changes;
    std::string
        failure;     // why the step failed: it warned, returned non-zero or was cancelled; empty when it went through
    int status = 0;  // the exit status its failure gives, kExitOk when it went through
};

struct RunReport {
    std::string input;
    std::string output;  // empty without -o
    std::vector<StepReport> steps;
    std::vector<EmptySelection> emptySelections;  // in the order met, each placed among the steps
    bool written = false;
    bool keepGoing = false;  // failed steps did not stop the run
    std::string error;       // what stopped the run, empty when it ran through
    int status = 0;          // the program's exit status
};

std::string reportText(const RunReport &report);
// The file's object of the JSON report, in one line.
std::string reportJson(const RunReport &report);
// One step's object, as it stands among the steps of reportJson.
std::string stepJson(const StepReport &step);
// How the step ended, as its report and its page give it; it refers to the step's texts.
viewer::StepOutcome stepOutcome(const StepReport &step);

// The object of one file of info or run that failed before it was worked on, in one line.
std::string failedFileJson(const std::string &subcommand, const std::string &input, int status,
                           const std::string &error);

// One change as the text report shows it: `tag COLR: 2 removed`.
std::string changeText(const modeller::EditChange &change);

}  // namespace engine
