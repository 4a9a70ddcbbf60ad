// The file version a loaded module carries: its version record on Windows, its version note on
// Linux.
#pragma once

#include <string>

#include "modeller/loader/module_loader.h"

namespace modeller {

// "0.1.5.0", or empty when the module carries none.
std::string moduleFileVersion(const ModuleLibrary &module);

}  // namespace modeller
