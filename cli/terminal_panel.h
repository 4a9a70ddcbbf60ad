// A panel shown in the terminal when no scripted answer is left: its title, its field or list with
// the entries numbered, and what each kind of answer does.
#pragma once

#include <istream>
#include <ostream>

#include "modeller/host.h"

namespace cli {

// Asks until the user gives an answer the panel can take; the end of the input cancels.
modeller::PanelAnswer askInTerminal(const modeller::PanelRecord &panel, std::istream &in, std::ostream &out);

}  // namespace cli
