/*
 * Holds the help texts as string literals and picks one by its topic. A subcommand's topic is
 * answered from the texts here, any other is looked up among the module's command helps, and a
 * topic found in neither gives an empty string. The run text alone is put together when asked for,
 * because it quotes the host's default build number. The list of topics joins the same two
 * sources, and the dispatcher uses it to suggest a name for a mistyped one.
 */
#include "program_help.h"

#include "command_help.h"
#include "modeller/hosting/host.h"
#include "view_command.h"

namespace cli {

namespace {

// The raw string is printed as it stands, line breaks and indentation included, and a closing
// parenthesis directly followed by a double quote would end it early. The exit numbers are plain
// text that nothing ties to the kExit constants, so a change there must be repeated here. The line
// on --opt=VALUE describes splitOptionValues: --module=X and --module X reach takeModule as the
// same two arguments.
const char *const kProgramHelp = R"(usage: tessivane [--module PATH] SUBCOMMAND ...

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
  --module PATH         the module to load (default: Tessivane.p beside this
                        program, or ../lib/tessivane/Tessivane.p)
  --json                list, info, run: the report as one JSON object
  -h, --help            this help; "tessivane SUBCOMMAND --help" and
                        "tessivane COMMAND --help" for one of them
  --version             the same as "tessivane version"
  --opt=VALUE is --opt VALUE; after -- every argument is a FILE; a FILE of -
  is standard input, and -o - writes to standard output.

exit status:
  0  every step went through and the output, if asked for, was written
  1  a command returned non-zero
  2  bad arguments: an unknown option, command, layer or selection, or an
     answer a panel cannot take or that its command left unused
  3  the object or the module cannot be read, or the output cannot be written
  4  a panel had no answer and standard input is no terminal, or it was
     cancelled at the terminal
  5  a command gave a warning or an error message
  6  the report could not be written to standard output
  The output is written only with status 0, with 6 after it was written, or
  with --keep-going when the failed steps ran (1, 5, or 4 for a cancel).
  With several files, the highest status of any file.
)";

// Of the two options, --module is taken out by dispatch before listCommand gets its arguments,
// while --json is only looked for there and stays among them.
const char *const kListHelp = R"(usage: tessivane list [--json] [--module PATH]

Lists the module's commands in the order the module offers them, with the
server class, the command group, the enable condition ("pol": some polygons,
"spol": selected polygons) and what the command does.
"tessivane help COMMAND" tells all about one of them.
)";

// The limit of 8 values is written into the text, not filled in from a constant as the build
// number of the run help is, so a change of the limit needs a change here. By this text a tag type
// with 11 distinct values shows 8 and then tells of 3 more.
const char *const kInfoHelp = R"(usage: tessivane info FILE... [--polygons] [--points] [--json] [-j N]

Tells what LWO2 objects hold: their layers (numbered from 1, as the modeller
numbers them) with their point and polygon counts by polygon type, their
polygon tag types with their distinct values (the first 8 of each type, in
the order the polygons hold them, then how many more), and their vertex maps
with type, dimension and the number of per-point and per-polygon values.

  --polygons   lists every polygon: its layer, its index within the layer
               (pol:N with that layer alone in the foreground), its type,
               its number of corners and its tags
  --points     lists every point: its layer, its index (pnt:N) and position
  --json       the report as one JSON object
  -j N         with several files, N at once (default: one per core)

Names that are not UTF-8 are decoded from code page 932; control characters
are shown escaped.
)";

// First half of the run help, ending in the middle of a line after "(default: " so that topicHelp
// can append the number; the space at its end is part of the text. Layers count from 1 here, while
// the foreground that startOnObject fills counts from 0, so layer 1 is index 0. With the joined
// spelling, an answer that begins with '=' needs two of them: --answer==#2 splits into --answer
// and =#2, but --answer=#2 passes #2, which means entry 2.
const char *const kRunHelpStart = R"(usage: tessivane run FILE... [STEP ...] [-o OUT | --out-dir DIR] [-j N]
           [--keep-going] [-q | -v] [--json] [--view PAGE.html]

Loads the object, takes the steps from left to right and writes the result to
OUT when given; without -o nothing is written and the report says what would
have changed. The module is loaded once for the whole run: a colour map
chosen by one step is there for Copy_VertCol in a later one.

steps:
  --layer N[,N...]     the foreground layers, numbered from 1 (default: the
                       file's first layer)
  --select SELECTOR    adds to the selection; --select none clears it
  --deselect SELECTOR  removes from the selection
                       SELECTOR: pol:all, pol:0,4-9 (indices over the
                       foreground layers), pol:type=BONE, pol:surf=NAME,
                       pol:part=NAME, pnt:all, pnt:0,4-9
  --mode MODE          the selection mode: points, polygons (the default) or
                       other
  --answer TEXT        an answer for the panels of the next command, in
                       order: a text for the field (or the name of a list
                       entry), #N for entry N (from 1), cancel (in any
                       case), or =TEXT for TEXT itself (=#2, =cancel); an
                       answer its command leaves unused is an error
  --build N            the host build "Product Info" reports from then on
                       (default: )";

// The text begins with the parenthesis that closes "(default: " of the first half, so that
// character belongs to the help and not to the C++ syntax. Half a second is the default of
// ProgramIo::progressDelay, 500 ms, written out by hand; the two have to be changed together.
const char *const kRunHelpEnd = R"()
  NAME, NAME=ARG       runs a command, with its argument after '=':
                       Copy_PTag=5, Set_PTagBoneUp=X ("tessivane help NAME")

panels: the command's own --answer values are used first; otherwise, when
standard input is a terminal, the panel is shown there; otherwise the run
stops (exit status 4) and nothing is written.

failures: a step whose command warned or gave an error message (status 5),
returned non-zero (1) or whose panel was cancelled at the terminal (4) fails:
the run stops there and nothing is written.
  --keep-going         runs the remaining steps after a failed one and writes
                       the output all the same; the exit status is still the
                       first failure's
  -q, --quiet          no progress line
  -v, --verbose        each phase's time on standard error
On a terminal, a run that takes longer than half a second shows on standard
error what it is doing. Copy_PTag and Copy_VertCol copy from the last element
the host delivers: the highest selected index of the last foreground layer
that holds a selected one; the report names it as "source".

output: -o OUT writes to a temporary file beside OUT and renames it into
place when complete, so a failing step never leaves a partial file or harms
the input, even when OUT names the input. -o - writes the object to standard
output and the report to standard error. --view PAGE.html writes a page of
the run (tessivane view --help); --view - writes it to standard output, and
the report to standard error.

many files: "run A.lwo B.lwo ... STEPS --out-dir DIR" takes the same steps on
each file, each in a process of its own, and writes each to DIR under its own
name. -j N runs N files at once (default: one per core); the reports come in
the order given and the exit status is the highest of any file. After the
first FILE, an argument is a file when it holds a dot or a slash, and after
-- every argument is one.

--json prints the report as JSON. Exit statuses as in "tessivane --help".
)";

// For help, unlike the other subcommands, dispatch does not look for --help among the arguments:
// whatever follows goes to helpCommand as it is.
const char *const kHelpHelp = R"(usage: tessivane help [SUBCOMMAND | COMMAND]

Without a topic, the program's help. With a subcommand (list, info, run,
help, version), its help; with one of the module's commands, what it does,
its argument, its panel, its messages and an example.
)";

// Also the answer to "tessivane --version --help", since dispatch treats --version and version
// alike and looks for --help before it calls versionCommand.
const char *const kVersionHelp = R"(usage: tessivane version [--module PATH]

The program's version and the file version of the module it loads, as the
module carries it (its version record on Windows, its version note on
Linux).
)";

}  // namespace

// Builds a new string from the literal on each call, so the caller may change or extend the result
// freely.
std::string programHelp()
{
    return kProgramHelp;
}

// Subcommands are tested first, so a module command of the same name would be hidden behind them.
// An unknown topic is no error here: it gives an empty string, which a caller can test for.
std::string topicHelp(const std::string &topic)
{
    if (topic == "list") return kListHelp;
    if (topic == "info") return kInfoHelp;
    // The number in the middle is a std::string, which makes both additions string concatenation;
    // the two literals could not be added to each other directly. Taking it from kDefaultBuild
    // keeps the help in step with the host.
    if (topic == "run") return kRunHelpStart + std::to_string(modeller::Host::kDefaultBuild) + kRunHelpEnd;
    if (topic == "view") return kViewHelp;
    if (topic == "help") return kHelpHelp;
    if (topic == "version") return kVersionHelp;
    if (const CommandHelp *help = commandHelp(topic)) return help->help;
    return {};
}

std::vector<std::string> topics()
{
    // These names repeat the ones that topicHelp and dispatch compare with. A subcommand left out
    // here would still run and still have its help, but didYouMean would not be offered it when
    // dispatch meets an unknown word.
    std::vector<std::string> names = {"list", "info", "run", "view", "help", "version"};
    for (const CommandHelp &help : commandHelps())
        names.push_back(help.name);
    return names;
}

}  // namespace cli
