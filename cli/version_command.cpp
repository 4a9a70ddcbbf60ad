// `tessivane version`: the program's version and the file version of the module it loads.
#include "engine/exit_status.h"
#include "engine/session.h"
#include "json_document.h"
#include "modeller/loader/module_version.h"
#include "product_version.h"
#include "subcommands.h"

namespace cli {

// Joined by the compiler from adjacent literals, so TESSIVANE_VERSION_TEXT must expand to a string
// literal.
constexpr const char *kVersion = "tessivane " TESSIVANE_VERSION_TEXT;

const char *const kVersionHelp = R"(usage: tessivane version [--module PATH] [--json]

The program's version and the file version of the module it loads, as the
module carries it (its version record on Windows, its version note on
Linux). --json prints them as one JSON object.
)";

int versionCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    const bool json = wantsJson(args);
    Failing failing{io, "version", json, {}};
    // With --json one argument is allowed, without it none: "--json extra" counts 2 against 1 and
    // is refused, and so is --json given twice.
    if (args.size() > (json ? 1u : 0u)) return failing.fail(engine::kExitUsage, "version takes no arguments but --json");
    // Printed before the module is loaded, so the plain form gives the program's version even when
    // loading fails. JSON waits, because its output is a single object.
    if (!json) io.out << kVersion << "\n";
    std::string error;
    auto module = engine::loadModule(modulePath, error);
    if (!module) return failing.fail(engine::kExitFile, error);
    // An empty text is no failure: JSON then carries null, the plain line says the module has no
    // version, and the status is kExitOk either way.
    std::string version = modeller::moduleFileVersion(*module);
    if (json) {
        io.out << jsonDocument("version", engine::kExitOk, {}, [&](modeller::JsonWriter &document) {
            document.key("program");
            document.value(kVersion);
            document.key("module");
            document.value(module->path());
            document.key("moduleFileVersion");
            if (version.empty())
                document.null();
            else
                document.value(version);
        });
        return engine::kExitOk;
    }
    io.out << "module " << module->path() << " "
           << (version.empty() ? "(the module carries no version)" : "file version " + version) << "\n";
    return engine::kExitOk;
}

}  // namespace cli
