// One `tessivane run` over an object already in the host: the steps from left to right, with the
// module loaded once for all of them, so that what one command keeps (the chosen colour map) is
// there for the next.
#pragma once

#include <istream>
#include <ostream>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"
#include "progress.h"
#include "report.h"
#include "run_arguments.h"

namespace cli {

// Where panels without a scripted answer go: to the terminal when there is one. The progress
// line, if any, leaves the terminal while a panel is asked there.
struct PanelTerminal {
    std::istream *in = nullptr;
    std::ostream *out = nullptr;
    bool interactive = false;
    Progress *progress = nullptr;
};

// Takes the plan's steps on the host's current object and reports every command step. A step that
// warned, returned non-zero or was cancelled at the terminal fails: the run stops there unless
// the plan keeps going. An error in the script itself (a layer or index that is not there, a
// selection that selects nothing without --allow-empty, an answer that does not fit or is left
// unused, a panel without an answer) always stops it. Returns
// the exit status of the first failure (kExitOk when none) and puts what stopped the run in
// report.error.
int runSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const RunPlan &plan,
             const PanelTerminal &terminal, RunReport &report);

// The object's layers as the modeller numbers them, from 1, in order ("1, 2"; "none"): what a
// message about a layer that is not there lists.
std::string layerNumbers(const modeller::Object &object);

}  // namespace cli
