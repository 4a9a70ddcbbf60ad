/*
 * Writes a step's changes, outcome and messages through the caller's JsonWriter, keeping no state
 * between calls. The member writers need an object already open and leave it open, so the caller
 * can add members of its own, such as a change's elements; writeMessage alone opens and closes an
 * object itself.
 */
#include "step_record.h"

namespace viewer {

void writeChangeMembers(modeller::JsonWriter &json, const modeller::EditChange &change)
{
    json.key("what");
    json.value(change.isTag ? "tag" : "map");
    json.text("type", modeller::lwidText(change.type));
    // A tag change leaves map and created out altogether, not null, so a reader must look at what
    // first.
    if (!change.isTag) {
        json.name("map", change.map);
        json.key("created");
        json.value(change.mapCreated);
    }
    json.key("set");
    json.value(int64_t(change.set));
    json.key("removed");
    json.value(int64_t(change.removed));
}

void writeOutcomeMembers(modeller::JsonWriter &json, const StepOutcome &outcome)
{
    json.key("result");
    json.value(int64_t(outcome.result));
    json.key("failure");
    json.valueOrNull(outcome.failure);
    json.key("status");
    json.value(int64_t(outcome.status));
}

void writeMessage(modeller::JsonWriter &json, const modeller::Message &message)
{
    json.beginObject();
    json.key("kind");
    json.value(modeller::messageKindName(message.kind));
    json.text("line1", message.line1);
    // Tests presence, not content: a second line that is there but empty still goes through
    // text().
    if (message.line2) {
        json.text("line2", *message.line2);
    } else {
        json.key("line2");
        json.null();
    }
    json.endObject();
}

void writeMessagesMember(modeller::JsonWriter &json, const StepOutcome &outcome)
{
    json.key("messages");
    json.beginArray();
    for (const modeller::Message &message : outcome.messages)
        writeMessage(json, message);
    json.endArray();
}

}  // namespace viewer
