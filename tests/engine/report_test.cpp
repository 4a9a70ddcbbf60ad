// The JSON of a run's steps: each step's object on its own is the one among the steps of the
// report, whatever the step holds.
#include <gtest/gtest.h>

#include "engine/report.h"

namespace {

using modeller::EditChange;
using modeller::Message;
using modeller::MessageKind;

// Gives the base that the other two steps start from. It leaves the selected points, result,
// failure, source, messages, changes and panels at the defaults of StepReport, so the JSON test
// can find "selectedPoints":0 without a line here that sets it.
engine::StepReport plainStep()
{
    engine::StepReport step;
    step.step = "Clear_NORM";
    step.workedOn.layers = {1, 2};
    step.workedOn.mode = LWM_MODE_POLYGON;
    step.workedOn.points = 8;
    step.workedOn.polygons = 6;
    step.workedOn.selectedPolygons = 2;
    return step;
}

// Fills the parts a failed step adds to plainStep's. The step's text holds both command and
// argument, and stepJson parts them at the equals sign: "Copy_PTag=7" becomes command "Copy_PTag"
// and argument "7".
engine::StepReport failedStep()
{
    engine::StepReport step = plainStep();
    step.step = "Copy_PTag=7";
    step.workedOn.source = modeller::SourceElement{true, 3, 2};
    step.result = 1;
    step.failure = "warned";
    step.status = 5;
    // The first message needs its quotes escaped in JSON and has no second line, which is written
    // as null. The second holds code page 932 bytes, which are written decoded, with their hex
    // beside them in "line2Bytes".
    step.messages = {Message{MessageKind::Warning, "No \"source\"", std::nullopt},
                     Message{MessageKind::Info, "first", std::string("\x96\x40\x90\xFC")}};
    // For a tag change the empty name is left out of the JSON, and the last two numbers come out
    // as "set":2 and "removed":1.
    step.changes = {EditChange{true, LWID_('S', 'U', 'R', 'F'), "", false, 2, 1}};
    return step;
}

// Covers what failedStep lacks: an equals sign with nothing after it, one panel with an answer and
// one without, and changes to maps, one of whose names is not UTF-8.
engine::StepReport panelStep()
{
    engine::StepReport step = plainStep();
    step.step = "Set_NORM=";
    engine::PanelReport panel{"Normals", "field", "Name", {"Smooth", "\x96\x40"}, "Smooth", {}, {}, {}};
    panel.answers = {{"\"Flat\"", "script"}};
    panel.outcome = engine::PanelOutcome::Accepted;
    panel.result = "Flat";
    engine::PanelReport unanswered{"Pick", "list", "", {"A"}, "A", {}, engine::PanelOutcome::Unanswered, {}};
    step.panels = {panel, unanswered};
    step.changes = {EditChange{false, LWID_('N', 'O', 'R', 'M'), "Flat", true, 48, 0},
                    EditChange{false, LWID_('W', 'G', 'H', 'T'), "\x96\x40", false, 0, 3}};
    return step;
}

TEST(ReportJson, EachStepsObjectIsTheOneAmongTheReportsSteps)
{
    engine::RunReport report;
    report.input = "rig.lwo";
    report.steps = {plainStep(), failedStep(), panelStep()};
    std::string steps;
    // Joins the objects with commas, as a JSON array does, and puts none before the first.
    for (const engine::StepReport &step : report.steps)
        steps += (steps.empty() ? "" : ",") + engine::stepJson(step);
    // The text searched for runs from the opening bracket to the key after the array, so a step
    // too many, one missing or one in another order makes the search fail.
    EXPECT_NE(engine::reportJson(report).find("\"steps\":[" + steps + "],\"emptySelections\":[]"), std::string::npos);
}

TEST(ReportJson, AStepsObject)
{
    // Compares the whole object, so the order of the keys is held as well as their values. A key
    // added to stepJson has to be added here.
    EXPECT_EQ(engine::stepJson(failedStep()),
              "{\"command\":\"Copy_PTag\",\"argument\":\"7\",\"foreground\":[1,2],\"mode\":\"polygons\","
              "\"selectedPoints\":0,\"foregroundPoints\":8,\"selectedPolygons\":2,\"foregroundPolygons\":6,"
              "\"source\":{\"element\":\"polygon\",\"index\":3,\"layer\":2},\"result\":1,\"failure\":\"warned\","
              "\"status\":5,\"panels\":[],\"messages\":[{\"kind\":\"warning\",\"line1\":\"No \\\"source\\\"\","
              "\"line2\":null},{\"kind\":\"info\",\"line1\":\"first\",\"line2\":\"法線\","
              "\"line2Bytes\":\"964090fc\"}],\"changes\":[{\"what\":\"tag\",\"type\":\"SURF\",\"set\":2,"
              "\"removed\":1}]}");
}

}  // namespace
