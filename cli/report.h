// The report of `tessivane run`: for every command step its result, its messages in order, the
// panels it showed with how they were answered, and what it changed; then what became of the
// output. Printed as text for people or as JSON for scripts, with the same content.
#pragma once

#include <string>
#include <vector>

#include "modeller/host.h"

namespace cli {

struct AnswerReport {
    std::string answer;  // as answerText gives it
    std::string source;  // "script" (--answer) or "terminal"
};

struct PanelReport {
    std::string title;
    std::string control;  // "field" for a text field with presets, "list" for a popup list
    std::string label;
    std::vector<std::string> entries;
    std::string initial;  // the field's first text, or the list entry first shown
    std::vector<AnswerReport> answers;
    std::string outcome;  // "accepted", "cancelled" or "unanswered"
    std::string result;   // the text or entry handed back when accepted
};

struct StepReport {
    std::string step;      // the command step as given: Name or Name=ARG
    std::string command;   // Name
    std::string argument;  // ARG, empty when none was given
    int result = 0;
    std::vector<modeller::Message> messages;
    std::vector<PanelReport> panels;
    std::vector<modeller::EditChange> changes;
};

struct RunReport {
    std::string input;
    std::string output;  // empty without -o
    std::vector<StepReport> steps;
    bool written = false;
    std::string error;  // what stopped the run, empty when it ran through
    int status = 0;     // the program's exit status
};

std::string reportText(const RunReport &report);
// The file's object of the JSON report, in one line.
std::string reportJson(const RunReport &report);

// One change as the text report shows it: `tag COLR: 2 removed`.
std::string changeText(const modeller::EditChange &change);

}  // namespace cli
