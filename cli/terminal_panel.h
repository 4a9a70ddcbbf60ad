// A panel shown in the terminal when the command has no scripted answer left: which step and
// command opened it, its title, its field or list with the entries numbered and the one Enter
// takes marked, and what each kind of answer does.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "engine/step_runner.h"
#include "modeller/hosting/host.h"
#include "progress.h"

namespace cli {

// Asks until the user gives an answer the panel can take; the end of the input cancels. opener
// names the step, e.g. "Clear_NORM (step 2 of 3)".
modeller::PanelAnswer askInTerminal(const modeller::PanelRecord &panel, const std::string &opener, std::istream &in,
                                    std::ostream &out);

// A run's face on the terminal: each step on the progress line, and the panels without a scripted
// answer asked on in and out, with the progress line taken off the terminal meanwhile.
engine::RunFace terminalFace(std::istream &in, std::ostream &out, Progress &progress);

}  // namespace cli
