/*
 * Builds and prints the help texts. The program's help is joined from fixed pieces, some of which
 * differ by system, while a topic's help is looked up among the subcommands and then in the
 * module's command table. helpCommand chooses between the two and takes an empty text to mean an
 * unknown topic, for which topics supplies the names a suggestion is drawn from.
 */
#include "help_command.h"

#include <algorithm>

#include "engine/command_table.h"
#include "engine/exit_status.h"
#include "engine/suggest.h"
#include "subcommands.h"

namespace cli {

namespace {

// Stops right after "options:" because the --module entry, which differs by system, comes next
// from kModuleDefault. The pieces are joined with nothing between them, so each has to end in its
// own newline.
const char *const kProgramHelpStart = R"(usage: tessivane [--module PATH] SUBCOMMAND ...

Runs the commands of the Tessivane module on LWO2 object files in a headless
modeller.

subcommands:
  list                  the module's commands, with a line on what each does
  info FILE...          what objects hold: layers, polygons, tags, vertex maps
  run FILE... STEP...   takes steps and commands on objects; -o writes
  view FILE -o PAGE.html
                        writes a page that shows the object in 3D in a browser
  help [TOPIC]          this help, a subcommand's, or a command's
                        ("tessivane help Set_NORM")
  version               the program's version and the module's

options:
)";

// Where the module is looked for, and a reader that leaves early, in the system's own words.
#ifdef _WIN32
const char *const kModuleDefault = R"(  --module PATH         the module to load (default: Tessivane.p beside
                        tessivane.exe, or ..\lib\tessivane\Tessivane.p)
)";
const char *const kReaderLeft = R"(  6  the report could not be written to standard output (a reader that left
     before the end, as a program it was piped into may, ends it quietly)
)";
#else
const char *const kModuleDefault = R"(  --module PATH         the module to load (default: Tessivane.p beside this
                        program, or ../lib/tessivane/Tessivane.p)
)";
const char *const kReaderLeft = R"(  6  the report could not be written to standard output (a reader that left,
     as | head does, ends it quietly)
)";
#endif

// Ends with status 5 and kProgramHelpEnd starts with 7, as the entry for 6 is the one in
// kReaderLeft; moving a status between the pieces would break the order of the printed list.
const char *const kProgramHelpMiddle = R"(  --json                list, info, run: the report as one JSON object
  --files-from LIST     info, run: the files LIST names too, one path a line
  --output-encoding utf-8|oem|ansi
                        on Windows, text written to a file or a pipe: UTF-8
                        with LF (the default), or with CRLF in the console's
                        code page (oem, what type and more show) or the
                        system's (ansi); also TESSIVANE_OUTPUT_ENCODING
  -h, --help            this help; "tessivane SUBCOMMAND --help" and
                        "tessivane COMMAND --help" for one of them
  --version             the same as "tessivane version"
  --opt=VALUE is --opt VALUE; after -- every argument is a FILE; a FILE of -
  is standard input, and -o - writes to standard output.

exit status:
  0  every step went through and the output, if asked for, was written
  1  a command returned non-zero
  2  bad arguments, whatever the file: an unknown option or command, a
     malformed layer, selection or answer, an answer its command left unused
     without failing, or an output that would replace another input
  3  the object or the module cannot be read, or the output cannot be written
  4  a panel had no answer and standard input is no terminal, or it was
     cancelled at the terminal
  5  a command gave a warning or an error message
)";

const char *const kProgramHelpEnd = R"(  7  nothing selected: a --select matched no element, or a command that works
     on the selection ran with no --select before it (--allow-empty runs on)
  8  the file lacks what the steps name: a layer, an index, the entry an
     answer names, a map (another file of a batch may have it)
  9  out of memory while reading, editing or writing a file
  10 a file of a batch ended its process by a signal (killed or crashed)
  The output is written only with status 0, with 6 after it was written, or
  with --keep-going when the failed steps ran (1, 5, or 4 for a cancel).
  With several files, the highest status of any file.
)";

}  // namespace

const char *const kHelpHelp = R"(usage: tessivane help [SUBCOMMAND | COMMAND]

Without a topic, the program's help. With a subcommand (list, info, run,
view, help, version), its help; with one of the module's commands, what it does,
its argument, its panel, its messages and an example.
)";

std::string programHelp()
{
    // The first piece is made a std::string so that each + joins text; two plain character
    // pointers cannot be added.
    return std::string(kProgramHelpStart) + kModuleDefault + kProgramHelpMiddle + kReaderLeft + kProgramHelpEnd;
}

// The subcommands are compared first, so a module command with the same name as one of them could
// not be reached here.
std::string topicHelp(const std::string &topic)
{
    if (topic == "list") return kListHelp;
    if (topic == "info") return kInfoHelp;
    if (topic == "run") return runHelp();
    if (topic == "view") return kViewHelp;
    if (topic == "help") return kHelpHelp;
    if (topic == "version") return kVersionHelp;
    if (const engine::CommandEntry *entry = engine::findCommand(topic)) return entry->help;
    // helpCommand reads empty as "no such topic", so an entry of the command table with an empty
    // help text would be reported as unknown.
    return {};
}

std::vector<std::string> topics()
{
    // These names are also spelled out in topicHelp, kHelpHelp and the program's help. A new
    // subcommand has to be added to each: left out here, it would never be suggested for a
    // misspelling.
    std::vector<std::string> names = {"list", "info", "run", "view", "help", "version"};
    for (const engine::CommandEntry &entry : engine::commandTable())
        names.push_back(entry.name);
    return names;
}

int helpCommand(ProgramIo &io, const std::string &spelled, std::vector<std::string> args)
{
    // Built before --json is taken out of args, as wantsJson has to find it there for a failure to
    // be told as JSON.
    Failing failing{io, spelled, wantsJson(args), {}};
    // --json only shapes its failure
    args.erase(std::remove(args.begin(), args.end(), "--json"), args.end());
    // Counted once --json is gone, so "help --json run" has one topic and goes through, while
    // "help run info" fails.
    if (args.size() > 1) return failing.fail(engine::kExitUsage, "help takes one topic");
    std::string topic = args.empty() ? std::string() : args.front();
    // A topic left out and one given as "" are alike from here on: both get the program's help,
    // not the failure below.
    std::string help = topic.empty() ? programHelp() : topicHelp(topic);
    if (help.empty())
        return failing.fail(engine::kExitUsage, "no help on " + topic + engine::didYouMean(topic, topics()) +
                                            " (topics: the subcommands and the module's commands)");
    io.out << help;
    return engine::kExitOk;
}

}  // namespace cli
