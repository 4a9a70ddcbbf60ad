// What a step changed and how it ended, written into JSON alike by the run's report and by the
// page, which stands beneath the report: one writer for each, so that the two cannot drift apart.
#pragma once

#include <span>
#include <string_view>

#include "modeller/hosting/host.h"
#include "modeller/io/json_writer.h"

namespace viewer {

// How a step ended. It refers to the texts and messages of the step it tells.
struct StepOutcome {
    int result = 0;                               // what the command returned
    std::string_view failure;                     // why it failed; empty when it went through
    int status = 0;                               // the exit status its failure gives, 0 when it went through
    std::span<const modeller::Message> messages;  // what it said, in order
};

// The members of one change, into its open object: what, type, for a map its name and whether the
// step made it, then set and removed. The page adds the elements after them.
void writeChangeMembers(modeller::JsonWriter &json, const modeller::EditChange &change);

// The members result, failure (null when it went through) and status.
void writeOutcomeMembers(modeller::JsonWriter &json, const StepOutcome &outcome);

// One message as an object: its kind, line1 and line2 (null when it has one line).
void writeMessage(modeller::JsonWriter &json, const modeller::Message &message);

// The member messages, an array of the outcome's messages.
void writeMessagesMember(modeller::JsonWriter &json, const StepOutcome &outcome);

}  // namespace viewer
