// `tessivane version`: the program's version and the file version of the module it loads.
#include "exit_status.h"
#include "modeller/loader/module_version.h"
#include "product_version.h"
#include "subcommands.h"

namespace cli {

constexpr const char *kVersion = "tessivane " TESSIVANE_VERSION_TEXT;

const char *const kVersionHelp = R"(usage: tessivane version [--module PATH]

The program's version and the file version of the module it loads, as the
module carries it (its version record on Windows, its version note on
Linux).
)";

int versionCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    Failing failing{io, "version", wantsJson(args), {}};
    if (!args.empty()) return failing.fail(kExitUsage, "version takes no arguments");
    io.out << kVersion << "\n";
    std::string error;
    auto module = loadModule(modulePath, error);
    if (!module) return failing.fail(kExitFile, error);
    std::string version = modeller::moduleFileVersion(*module);
    io.out << "module " << module->path() << " "
           << (version.empty() ? "(the module carries no version)" : "file version " + version) << "\n";
    return kExitOk;
}

}  // namespace cli
