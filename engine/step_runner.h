// One `tessivane run` over an object already in the host: the steps from left to right, with the
// module loaded once for all of them, so that what one command keeps (the chosen colour map) is
// there for the next.
#pragma once

#include <functional>
#include <string>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"
#include "report.h"
#include "run_arguments.h"

namespace engine {

// What the face that runs the steps shows and asks while they run; either may be left empty.
struct RunFace {
    // a command step begins: "step 2 of 3: Set_NORM"
    std::function<void(const std::string &phase)> phase;
    // a panel no scripted answer met, asked of the user; opener names the step, e.g. "Clear_NORM
    // (step 2 of 3)". Left empty there is no one to ask.
    std::function<modeller::PanelAnswer(const modeller::PanelRecord &panel, const std::string &opener)> ask;
};

// Takes the plan's steps on the host's current object and reports every command step. A step that
// warned, returned non-zero or was cancelled at the terminal fails: the run stops there unless
// the plan keeps going. An error in the script itself (a layer or index that is not there, a
// selection that selects nothing without --allow-empty, an answer that does not fit or is left
// unused, a panel without an answer) always stops it. Returns
// the exit status of the first failure (kExitOk when none) and puts what stopped the run in
// report.error.
int runSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const RunPlan &plan, const RunFace &face,
             RunReport &report);

// The object's layers as the modeller numbers them, from 1, in order ("1, 2"; "none"): what a
// message about a layer that is not there lists.
std::string layerNumbers(const modeller::Object &object);

}  // namespace engine
