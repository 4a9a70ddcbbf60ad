// `tessivane list`: the module's commands, with a line on what each does.
#include <algorithm>

#include "engine/command_table.h"
#include "engine/exit_status.h"
#include "engine/session.h"
#include "engine/suggest.h"
#include "json_document.h"
#include "subcommands.h"

namespace cli {

const char *const kListHelp = R"(usage: tessivane list [--json] [--module PATH]

Lists the module's commands in the order the module offers them, with the
server class, the command group, the enable condition ("pol": some polygons,
"spol": selected polygons) and what the command does.
"tessivane help COMMAND" tells all about one of them.
)";

int listCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    // The --json check runs over the raw arguments before they are verified, so a refusal such as
    // that of "list --json extra" already goes out as JSON as well as on the error stream.
    Failing failing{io, "list", wantsJson(args), {}};
    for (const std::string &arg : args)
        if (arg != "--json")
            return failing.fail(engine::kExitUsage, "list takes no arguments but --json, not " + arg +
                                                engine::didYouMean(arg, {"--json", "--module", "--help"}));
    std::string error;
    // The module is loaded before anything goes to io.out, so a failed load leaves no half-written
    // listing in either form.
    auto module = engine::loadModule(modulePath, error);
    if (!module) return failing.fail(engine::kExitFile, error);
    if (failing.json) {
        io.out << jsonDocument("list", engine::kExitOk, {}, [&](modeller::JsonWriter &json) {
            json.key("module");
            json.value(module->path());
            json.key("commands");
            json.beginArray();
            for (const modeller::ServerInfo &server : module->servers()) {
                // Servers come from the module and summaries from the engine's table. A server the
                // table does not know is still listed, with a null summary here and an empty last
                // column in the text.
                const engine::CommandEntry *entry = engine::findCommand(server.name);
                json.beginObject();
                json.key("name");
                json.value(server.name);
                json.key("class");
                json.value(server.className);
                json.key("group");
                json.value(server.group);
                json.key("enabledBy");
                json.value(server.enableCondition.empty() ? "always" : server.enableCondition);
                json.key("summary");
                if (entry)
                    json.value(entry->summary);
                else
                    json.null();
                json.endObject();
            }
            json.endArray();
        });
        return engine::kExitOk;
    }
    auto column = [](std::string text, size_t width) {
        // The larger of the two sizes keeps resize from cutting: in a column of 16, a name of 4
        // bytes gains 12 spaces, while one of 20 stays whole and pushes the rest of its row right.
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    // The heading is spaced by hand to the widths 16, 15, 7 and 7 used below, each with one space
    // after it, so a width changed there must be changed here too.
    io.out << "command          class           group   enabled what it does\n";
    for (const modeller::ServerInfo &server : module->servers()) {
        const engine::CommandEntry *entry = engine::findCommand(server.name);
        io.out << column(server.name, 16) << " " << column(server.className, 15) << " " << column(server.group, 7)
               << " " << column(server.enableCondition.empty() ? "always" : server.enableCondition, 7) << " "
               << (entry ? entry->summary : "") << "\n";
    }
    return engine::kExitOk;
}

}  // namespace cli
