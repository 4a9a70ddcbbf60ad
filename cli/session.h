// One `tessivane run` over an object already in the host: the steps from left to right, with the
// module loaded once for all of them, so that what one command keeps (the chosen colour map) is
// there for the next.
#pragma once

#include <istream>
#include <ostream>

#include "modeller/host.h"
#include "modeller/module_loader.h"
#include "report.h"
#include "steps.h"

namespace cli {

// Where panels without a scripted answer go: to the terminal when there is one.
struct PanelTerminal {
    std::istream *in = nullptr;
    std::ostream *out = nullptr;
    bool interactive = false;
};

// Takes the steps on the host's current object and reports every command step. Stops at the first
// step that fails; returns the exit status (kExitOk when every step went through) and puts the
// reason in report.error.
int runSteps(modeller::Host &host, const modeller::ModuleLibrary &module, const std::vector<Step> &steps,
             const PanelTerminal &terminal, RunReport &report);

}  // namespace cli
