/*
 * Reads the arguments of run into a RunPlan: the settings, the inputs and the steps in the order
 * given. parseRunArguments looks each argument up in two tables, one of flags and one of options
 * with a value, whose row names the function that reads it. Answers wait in Reading until the next
 * command takes them, and plan.shared gathers the arguments that go on to each file of a batch.
 * checkPlan comes last, for rules that need all the arguments. The first fault ends the reading
 * with a reason in error and leaves the plan partly filled.
 */
#include "run_arguments.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "answers.h"
#include "command_table.h"
#include "suggest.h"

namespace engine {

namespace {

bool parseInteger(const std::string &text, long long low, long long high, long long &number)
{
    // The whole text must be a decimal number: from_chars stops at the first character that does
    // not fit, so 12x and 0x10 fail the end test. An empty text, a leading space or plus sign, and
    // a number too large for long long are refused as well.
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && fault == std::errc() && end == text.data() + text.size() && number >= low && number <= high;
}

// "all", "1,3-4" or "name=Skin".
bool parseLayers(const std::string &text, LayerChoice &layers)
{
    if (text == "all") {
        layers.all = true;
        return true;
    }
    if (text.starts_with("name=")) {
        layers.name = text.substr(5);
        return !layers.name.empty();
    }
    // For 1,3-4 the first pass takes "1", which has no dash and becomes the range 1 to 1; the
    // second takes "3-4" and adds 3 to 4. An empty item, as in "1,,2" or after a last comma, fails
    // in parseInteger, and so do "-3" and "3-". Ranges read before a fault stay in layers, so the
    // caller must drop it, as readLayer does.
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma - start);
        size_t dash = item.find('-');
        long long first = 0, last = 0;
        if (!parseInteger(item.substr(0, dash), 1, 1 << 20, first)) return false;
        last = first;
        if (dash != std::string::npos && (!parseInteger(item.substr(dash + 1), 1, 1 << 20, last) || last < first))
            return false;
        layers.ranges.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The options that take no value; those every file of a batch takes go on to its files.
struct Flag {
    const char *name;
    bool RunPlan::*field;
    bool shared = true;
};
constexpr Flag kFlags[] = {
    {"--json", &RunPlan::json},
    {"--keep-going", &RunPlan::keepGoing},
    {"-q", &RunPlan::quiet},
    {"--quiet", &RunPlan::quiet},
    {"-v", &RunPlan::verbose},
    {"--verbose", &RunPlan::verbose},
    {"--allow-empty", &RunPlan::allowEmpty},
    {"--raw-arguments", &RunPlan::rawArguments},
    {"--null", &RunPlan::nullSeparated, false},
    {"--no-glob", &RunPlan::noGlob, false},
    {"--batch-child", &RunPlan::batchChild, false},  // a batch gives it to each of its files itself
};

// The plan being read, with the answers that wait for the command after them.
struct Reading {
    RunPlan &plan;
    std::vector<GivenAnswer> pending;
    bool listed = false;  // --files-from is among the arguments: no argument is a file for standing first
};

// Reads the value of one option into the plan; false with the reason in error.
using ReadValue = bool (*)(Reading &reading, const std::string &option, const std::string &value, std::string &error);

bool readOutput(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    // -o and --output share one field, so -o a --output b counts as given twice, while -o with
    // --out-dir passes here and is refused in checkRunInputs. An empty value ends the reading at
    // once, so a field that is not empty means the option was given before.
    std::string &given = option == "--out-dir" ? reading.plan.outDir : reading.plan.output;
    if (!given.empty()) {
        // which one was meant is the user's to say
        error = option + " is given twice: " + given + " and " + value;
        return false;
    }
    given = value;
    if (value.empty()) {
        error = option + " needs a path";
        return false;
    }
    return true;
}

bool readBase(Reading &reading, const std::string &, const std::string &value, std::string &error)
{
    reading.plan.base = value;
    if (value.empty()) {
        error = "--base needs a folder";
        return false;
    }
    return true;
}

bool readSuffix(Reading &reading, const std::string &, const std::string &value, std::string &error)
{
    reading.plan.suffix = value;
    if (value.empty() || value.find_first_of("/\\") != std::string::npos) {
        error = "--suffix is added to each output's name: it cannot be empty or hold a slash";
        return false;
    }
    return true;
}

bool readFilesFrom(Reading &reading, const std::string &, const std::string &value, std::string &error)
{
    reading.plan.filesFrom = value;
    if (value.empty()) {
        error = "--files-from needs a file that lists paths, or - for standard input";
        return false;
    }
    return true;
}

bool readJobs(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    if (parseJobs(value, reading.plan.jobs)) return true;
    error = option + " takes the number of files to run at once (0 for one per core), not " + value;
    return false;
}

Step stepOf(Step::Kind kind, const std::string &option, const std::string &value)
{
    Step step;
    step.kind = kind;
    step.given = option + " " + value;
    return step;
}

bool readLayer(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    Step step = stepOf(Step::Kind::Layer, option, value);
    if (!parseLayers(value, step.layers)) {
        error =
            "--layer takes all, layer numbers from 1 and ranges separated by commas (1,3-4), or name=NAME: " + value;
        return false;
    }
    reading.plan.steps.push_back(std::move(step));
    return true;
}

bool readSelection(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    Step step = stepOf(option == "--select" ? Step::Kind::Select : Step::Kind::Deselect, option, value);
    if (!parseSelection(value, step.selection, error)) return false;
    if (step.kind == Step::Kind::Deselect && step.selection.target == Selector::Target::Nothing) {
        error = "--deselect none deselects nothing; --select none clears the selection";
        return false;
    }
    reading.plan.steps.push_back(std::move(step));
    return true;
}

bool readMode(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    struct Mode {
        const char *name;
        int mode;
    };
    constexpr Mode kModes[] = {{"points", LWM_MODE_POINT}, {"polygons", LWM_MODE_POLYGON}, {"other", LWM_MODE_OTHER}};
    auto found =
        std::find_if(std::begin(kModes), std::end(kModes), [&](const Mode &mode) { return value == mode.name; });
    if (found == std::end(kModes)) {
        error = "--mode is points, polygons or other, not " + value;
        return false;
    }
    Step step = stepOf(Step::Kind::Mode, option, value);
    step.mode = found->mode;
    reading.plan.steps.push_back(std::move(step));
    return true;
}

// an answer belongs to the command after it
bool readAnswer(Reading &reading, const std::string &, const std::string &value, std::string &error)
{
    // The text is kept beside the parsed answer for checkPlan to quote when no command takes it.
    // An answer waits across other steps: in --answer A --layer 2 Cmd it goes to Cmd.
    GivenAnswer answer{{}, value};
    if (!parseAnswer(value, answer.answer, error)) return false;
    reading.pending.push_back(std::move(answer));
    return true;
}

bool readBuild(Reading &reading, const std::string &option, const std::string &value, std::string &error)
{
    long long build = 0;
    if (!parseInteger(value, 0, 0xFFF, build)) {
        error = "--build takes a host build from 0 to 4095, not " + value;
        return false;
    }
    Step step = stepOf(Step::Kind::Build, option, value);
    step.build = static_cast<uint32_t>(build);
    reading.plan.steps.push_back(std::move(step));
    return true;
}

bool readNameEncoding(Reading &reading, const std::string &, const std::string &value, std::string &error)
{
    if (value != "utf-8" && value != "cp932") {
        error = "--name-encoding is utf-8 or cp932 (how a new name is written), not " + value;
        return false;
    }
    reading.plan.nameEncoding = value == "cp932" ? NameEncoding::Cp932 : NameEncoding::Utf8;
    return true;
}

// The options that take a value. The steps among them, and the answers, every file of a batch
// takes; the inputs' and outputs' options are the batch's own.
struct ValueOption {
    const char *name;
    ReadValue read;
    bool shared;
};
// The last member of a row decides whether the option and its value go to plan.shared. An option
// that makes a step needs true here, or the files of a batch would be run without that step.
constexpr ValueOption kValueOptions[] = {
    {"-o", readOutput, false},           {"--output", readOutput, false}, {"--out-dir", readOutput, false},
    {"--base", readBase, false},         {"--suffix", readSuffix, false}, {"-j", readJobs, false},
    {"--jobs", readJobs, false},         {"--layer", readLayer, true},    {"--select", readSelection, true},
    {"--deselect", readSelection, true}, {"--mode", readMode, true},      {"--answer", readAnswer, true},
    {"--build", readBuild, true},        {"--name-encoding", readNameEncoding, true},
    {"--files-from", readFilesFrom, false},
};

// Serves both tables, as their rows each have a name. It compares whole names, so -j4 or
// --mode=points finds no row and is reported as an unknown option. The row returned points into
// the table; null means there is none.
template <typename Row, size_t N> const Row *findRow(const Row (&table)[N], const std::string &name)
{
    const Row *row = std::find_if(std::begin(table), std::end(table), [&](const Row &r) { return name == r.name; });
    return row == std::end(table) ? nullptr : row;
}

// The inputs come first: the first argument that is no option, and those after it that name
// files (commands have no dot or slash in their names). With a list of files, only those that name
// files.
bool isInput(const std::string &arg, const Reading &reading)
{
    bool looksLikeFile =
        arg == "-" || (arg.find('=') == std::string::npos && arg.find_first_of("./\\") != std::string::npos);
    const RunPlan &plan = reading.plan;
    // The first argument that is no option is an input even without a dot: in ship Cmd the file is
    // ship. Later ones must look like a file and come before any step or answer, so a.b c.d Cmd
    // e.f gives two inputs and takes e.f as a command. With --files-from the first must look like
    // a file too, so Cmd alone is a command.
    return (plan.inputs.empty() && !reading.listed) || (plan.steps.empty() && reading.pending.empty() && looksLikeFile);
}

// COMMAND[=ARG], with the answers given before it.
void addCommand(Reading &reading, const std::string &arg)
{
    Step step;
    step.kind = Step::Kind::Command;
    step.given = arg;
    size_t equals = arg.find('=');
    step.command = arg.substr(0, equals);
    if (equals != std::string::npos) step.argument = arg.substr(equals + 1);
    // The answers move to this command, so in --answer A First Second only First gets A. The clear
    // is needed because a vector that was moved from is not sure to be empty.
    step.answers = std::move(reading.pending);
    reading.pending.clear();
    reading.plan.shared.push_back(arg);
    reading.plan.steps.push_back(std::move(step));
}

// What holds only of the arguments as a whole, once every one is read.
bool checkPlan(const Reading &reading, std::string &error)
{
    const RunPlan &plan = reading.plan;
    // --raw-arguments may come after the commands
    for (const Step &step : plan.steps) {
        // A command that findCommand does not know is passed over here, not refused.
        const CommandEntry *entry = step.kind == Step::Kind::Command ? findCommand(step.command) : nullptr;
        if (entry && !plan.rawArguments && !checkCommandArgument(*entry, step.argument, error)) return false;
    }
    // With --files-from the inputs are not complete until the list is read, so checking now could
    // refuse the run for having none. checkRunInputs is a function of its own that can be called
    // once they are known.
    if (plan.filesFrom.empty() && !checkRunInputs(plan, error)) return false;
    if (!plan.base.empty() && plan.outDir.empty() && !plan.pagesFolder) {
        error = "--base shapes the names --out-dir DIR and --view-dir PAGES write";
        return false;
    }
    if (!plan.suffix.empty() && plan.outDir.empty()) {
        error = "--suffix shapes the names --out-dir DIR writes";
        return false;
    }
    if (plan.quiet && plan.verbose) {
        error = "-q and -v cannot go together";
        return false;
    }
    // addCommand empties pending, so what is left was given after the last command, or without any
    // command; the first one is named.
    if (!reading.pending.empty()) {
        error = "--answer " + reading.pending.front().given +
                " comes after the last command: an answer goes before the command whose panel it answers";
        return false;
    }
    return true;
}

}  // namespace

bool checkRunInputs(const RunPlan &plan, std::string &error)
{
    if (plan.inputs.empty()) {
        error = plan.filesFrom.empty() ? "run needs an object file" : "run needs an object file: " + plan.filesFrom +
                                                                           " lists none";
        return false;
    }
    if (!plan.output.empty() && (plan.inputs.size() > 1 || !plan.outDir.empty())) {
        error = "-o names one output: with several files, or with --out-dir, each is written to --out-dir DIR";
        return false;
    }
    return true;
}

// The names didYouMean chooses from for an unknown option. What is parsed is decided by the tables
// above, so an option added there is not suggested until it is added here too. The list is built
// once, on the first call, and the reference stays good after it.
const std::vector<std::string> &runOptions()
{
    static const std::vector<std::string> options = {
        "--output",   "--out-dir", "--jobs",     "--json", "--keep-going", "--quiet",       "--verbose",
        "--layer",    "--select",  "--deselect", "--mode", "--answer",     "--build",       "--view",
        "--view-dir", "--module",  "--help",     "--base", "--suffix",     "--allow-empty", "--raw-arguments",
        "--name-encoding", "--files-from", "--null", "--no-glob"};
    return options;
}

bool parseJobs(const std::string &text, unsigned &jobs)
{
    long long number = 0;
    if (!parseInteger(text, 0, 1024, number)) return false;
    jobs = static_cast<unsigned>(number);
    return true;
}

bool parseRunArguments(const std::vector<std::string> &args, RunPlan &plan, std::string &error)
{
    Reading reading{plan, {}};
    // Looked up before the loop, because --files-from may come after the argument it bears on: in
    // Cmd --files-from list, Cmd must already be taken as a command. The inner find ends the
    // search at --, after which the same text is a file name.
    reading.listed = std::find(args.begin(), std::find(args.begin(), args.end(), "--"), "--files-from") != args.end();
    bool literal = false;  // after "--" every argument is a file
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // The first -- is dropped and turns options off; a second one is itself an input. Files
        // after it are inputs even when commands came before, which isInput would not allow.
        if (literal || arg == "--") {
            if (literal) plan.inputs.push_back(arg);
            literal = true;
            continue;
        }
        if (const Flag *flag = findRow(kFlags, arg)) {
            plan.*flag->field = true;
            if (flag->shared) plan.shared.push_back(arg);
            continue;
        }
        if (const ValueOption *option = findRow(kValueOptions, arg)) {
            if (i + 1 == args.size()) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, which is how --files-from -
            // works. The increment keeps the loop from reading it again as an argument.
            const std::string &value = args[++i];
            if (option->shared) plan.shared.insert(plan.shared.end(), {arg, value});
            if (!option->read(reading, arg, value, error)) return false;
            continue;
        }
        // A lone - is no option: it goes on to isInput, which counts it as looking like a file.
        if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg + didYouMean(arg, runOptions());
            return false;
        }
        if (isInput(arg, reading))
            plan.inputs.push_back(arg);
        else
            addCommand(reading, arg);
    }
    return checkPlan(reading, error);
}

}  // namespace engine
