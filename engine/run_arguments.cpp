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

// The options that take no value.
struct Flag {
    const char *name;
    bool RunPlan::*field;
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
};

}  // namespace

const std::vector<std::string> &runOptions()
{
    static const std::vector<std::string> options = {
        "--output", "--out-dir", "--jobs",     "--json",   "--keep-going",  "--quiet",        "--verbose",
        "--layer",  "--select",  "--deselect", "--mode",   "--answer",      "--build",        "--view",
        "--view-dir", "--module", "--help",    "--base",     "--suffix", "--allow-empty", "--raw-arguments"};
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
    std::vector<GivenAnswer> pending;
    bool literal = false;  // after "--" every argument is a file
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (literal || arg == "--") {
            if (literal) plan.inputs.push_back(arg);
            literal = true;
            continue;
        }
        bool option = arg.size() > 1 && arg[0] == '-';
        auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag &f) { return arg == f.name; });
        if (option && flag != std::end(kFlags)) {
            plan.*flag->field = true;
            plan.shared.push_back(arg);
            continue;
        }
        if (option && arg == "--batch-child") {
            plan.batchChild = true;
            continue;
        }

        // every other option takes a value
        bool takesValue =
            option && (arg == "-o" || arg == "--output" || arg == "--out-dir" || arg == "-j" || arg == "--jobs" ||
                       arg == "--layer" || arg == "--select" || arg == "--deselect" || arg == "--mode" ||
                       arg == "--answer" || arg == "--build" || arg == "--base" || arg == "--suffix");
        if (takesValue && i + 1 == args.size()) {
            error = arg + " needs a value";
            return false;
        }
        if (option && !takesValue) {
            error = "unknown option " + arg + didYouMean(arg, runOptions());
            return false;
        }
        // the inputs come first: the first argument that is no option, and those after it that
        // name files (commands have no dot or slash in their names)
        bool looksLikeFile =
            arg == "-" || (arg.find('=') == std::string::npos && arg.find_first_of("./\\") != std::string::npos);
        if (!takesValue && (plan.inputs.empty() || (plan.steps.empty() && pending.empty() && looksLikeFile))) {
            plan.inputs.push_back(arg);
            continue;
        }
        if (arg == "-o" || arg == "--output" || arg == "--out-dir") {
            std::string &given = arg == "--out-dir" ? plan.outDir : plan.output;
            if (!given.empty()) {
                // which one was meant is the user's to say
                error = arg + " is given twice: " + given + " and " + args[i + 1];
                return false;
            }
            given = args[++i];
            if (args[i].empty()) {
                error = arg + " needs a path";
                return false;
            }
            continue;
        }
        if (arg == "--base" || arg == "--suffix") {
            (arg == "--base" ? plan.base : plan.suffix) = args[++i];
            if (arg == "--base" && args[i].empty()) {
                error = "--base needs a folder";
                return false;
            }
            if (arg == "--suffix" && (args[i].empty() || args[i].find_first_of("/\\") != std::string::npos)) {
                error = "--suffix is added to each output's name: it cannot be empty or hold a slash";
                return false;
            }
            continue;
        }
        if (arg == "-j" || arg == "--jobs") {
            if (!parseJobs(args[++i], plan.jobs)) {
                error = arg + " takes the number of files to run at once (0 for one per core), not " + args[i];
                return false;
            }
            continue;
        }

        // a step, which every file of a batch takes
        Step step;
        const std::string value = takesValue ? args[++i] : std::string();
        step.given = takesValue ? arg + " " + value : arg;
        plan.shared.push_back(arg);
        if (takesValue) plan.shared.push_back(value);
        if (arg == "--layer") {
            step.kind = Step::Kind::Layer;
            if (!parseLayers(value, step.layers)) {
                error = "--layer takes all, layer numbers from 1 and ranges separated by commas (1,3-4), or "
                        "name=NAME: " +
                        value;
                return false;
            }
        } else if (arg == "--select" || arg == "--deselect") {
            step.kind = arg == "--select" ? Step::Kind::Select : Step::Kind::Deselect;
            if (!parseSelection(value, step.selection, error)) return false;
            if (step.kind == Step::Kind::Deselect && step.selection.target == Selector::Target::Nothing) {
                error = "--deselect none deselects nothing; --select none clears the selection";
                return false;
            }
        } else if (arg == "--mode") {
            step.kind = Step::Kind::Mode;
            if (value == "points")
                step.mode = LWM_MODE_POINT;
            else if (value == "polygons")
                step.mode = LWM_MODE_POLYGON;
            else if (value == "other")
                step.mode = LWM_MODE_OTHER;
            else {
                error = "--mode is points, polygons or other, not " + value;
                return false;
            }
        } else if (arg == "--answer") {
            // an answer belongs to the command after it
            GivenAnswer answer{{}, value};
            if (!parseAnswer(value, answer.answer, error)) return false;
            pending.push_back(std::move(answer));
            continue;
        } else if (arg == "--build") {
            step.kind = Step::Kind::Build;
            long long build = 0;
            if (!parseInteger(value, 0, 0xFFF, build)) {
                error = "--build takes a host build from 0 to 4095, not " + value;
                return false;
            }
            step.build = static_cast<uint32_t>(build);
        } else {
            step.kind = Step::Kind::Command;
            size_t equals = arg.find('=');
            step.command = arg.substr(0, equals);
            if (equals != std::string::npos) step.argument = arg.substr(equals + 1);
            step.answers = std::move(pending);
            pending.clear();
        }
        plan.steps.push_back(std::move(step));
    }
    // checked once every option is read: --raw-arguments may come after the commands
    for (const Step &step : plan.steps) {
        const CommandEntry *entry = step.kind == Step::Kind::Command ? findCommand(step.command) : nullptr;
        if (entry && !plan.rawArguments && !checkCommandArgument(*entry, step.argument, error)) return false;
    }
    if (plan.inputs.empty()) {
        error = "run needs an object file";
        return false;
    }
    if (!plan.output.empty() && (plan.inputs.size() > 1 || !plan.outDir.empty())) {
        error = "-o names one output: with several files, or with --out-dir, each is written to --out-dir DIR";
        return false;
    }
    if ((!plan.base.empty() || !plan.suffix.empty()) && plan.outDir.empty()) {
        error = std::string(plan.base.empty() ? "--suffix" : "--base") + " shapes the names --out-dir DIR writes";
        return false;
    }
    if (plan.quiet && plan.verbose) {
        error = "-q and -v cannot go together";
        return false;
    }
    if (!pending.empty()) {
        error = "--answer " + pending.front().given +
                " comes after the last command: an answer goes before the command whose panel it answers";
        return false;
    }
    return true;
}

}  // namespace engine
