// The module's commands in a benchmark: loaded and run as the command line loads and runs them.
#pragma once

#include <memory>
#include <string>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"

namespace bench {

// The shipped module, loaded as the command line loads it; null, with the reason in error, when
// it cannot be.
inline std::unique_ptr<modeller::ModuleLibrary> shippedModule(std::string &error)
{
    return modeller::ModuleLibrary::load(TESSIVANE_MODULE_PATH, error);
}

// Runs one command as a step of `tessivane run` would, with its panel answered by `answer` (when
// not null); false, with the reason in error, when it returns non-zero.
inline bool runCommand(modeller::Host &host, const modeller::ModuleLibrary &module, const char *command,
                       const char *answer, std::string &error)
{
    if (answer) host.answers.push_back(modeller::PanelAnswer::withText(answer));
    int result = host.run(module, command);
    host.answers.clear();
    if (result == 0) return true;
    error = std::string(command) + " returned " + std::to_string(result);
    return false;
}

}  // namespace bench
