/*
 * Reads the arguments that ask for a page and runs the view subcommand. takeOptionValue cuts an
 * option and its value out of the argument list; parseViewArguments uses it for -o and
 * takeViewOption for --view. What is left after -o must be one object file. viewCommand then opens
 * that file in a host of its own and has the page written from it, turning each failure into an
 * exit status.
 */
#include "view_command.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "engine/exit_status.h"
#include "engine/object_page.h"
#include "engine/session.h"
#include "engine/system_reason.h"
#include "modeller/files/file_identity.h"
#include "subcommands.h"
#include "viewer/view_page.h"

namespace cli {

const char *const kViewHelp = R"(usage: tessivane view FILE -o PAGE.html

Writes one HTML page that shows the object in 3D, with everything inside it:
it opens in a current browser with no other file and no network. The page
lists the layers, the vertex maps and the polygon tag types; the one chosen
is shown on the mesh: colour maps as colours, weight maps as a heat map with
a legend, normal maps as lines at each corner and as the shading's normals,
text tags as a colour per value. Skelegons are drawn as bones with their
bone-up vectors; hovering a polygon or a point tells its index, layer, tags
and map values.

"tessivane run FILE STEPS --view PAGE.html" writes the same page for the
result of the run, with the object before and after each step and what the
step changed marked on it; it opens on the last step's change and shows
each step's status, result and messages. The page is written when the
output would be (every step went through, or --keep-going), even without
-o, and before the output. A page that names the object read or written is
refused. A PAGE of - is standard output (the report of run then goes to
standard error). "run A.lwo B.lwo ... --view-dir PAGES" writes a page per
file and an index of them (tessivane run --help).
)";

// A value that is not empty doubles as the sign that the option was already given, so callers pass
// it in empty. On failure, args may already have lost an earlier pair.
bool takeOptionValue(std::vector<std::string> &args, const std::string &option, std::string &value,
                     std::string &error)
{
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] != option) continue;
        // Whatever follows the option is its value, even with a leading dash, which is how "-o -"
        // names standard output.
        if (i + 1 == args.size() || args[i + 1].empty()) {
            error = option + " needs a path";
            return false;
        }
        if (!value.empty()) {
            error = option + " is given twice: " + value + " and " + args[i + 1];
            return false;
        }
        value = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        // Steps back so that the argument moved into this place is looked at next. At i = 0 the
        // unsigned index wraps round and the loop's ++i brings it back to 0.
        --i;
    }
    return true;
}

bool parseViewArguments(const std::vector<std::string> &given, ViewPlan &plan, std::string &error)
{
    std::vector<std::string> args = given;
    if (!takeOptionValue(args, "-o", plan.page, error)) return false;
    auto literal = std::find(args.begin(), args.end(), "--");
    // -o is already out, so an argument with a dash before "--" is refused here; a lone "-" passes
    // as the input.
    for (auto arg = args.begin(); arg != literal; ++arg)
        if (arg->size() > 1 && (*arg)[0] == '-') {
            error = "view does not take " + *arg;
            return false;
        }
    // Only the first "--" goes: "-- -x.lwo" leaves -x.lwo as the file, and a second "--" would
    // count as a file name.
    if (literal != args.end()) args.erase(literal);
    if (args.size() != 1) {
        error = "view takes one object file";
        return false;
    }
    plan.input = args[0];
    if (plan.page.empty()) error = "view needs -o PAGE.html, the page to write";
    // The result rests on error being empty, so the caller must pass it in empty.
    return error.empty() && engine::pageNamesAnotherFile(plan.page, plan.input, error);
}

bool takeViewOption(std::vector<std::string> &args, std::string &page, std::string &error)
{
    return takeOptionValue(args, "--view", page, error);
}

int viewCommand(ProgramIo &io, const std::vector<std::string> &args)
{
    ViewPlan plan;
    std::string error;
    Failing failing{io, "view", wantsJson(args), {}};
    if (!parseViewArguments(args, plan, error)) return failing.fail(engine::kExitUsage, error);
    // Set before the object is read; failing refers to the same io, so later failures see it.
    io.outHoldsObject = plan.page == "-";
    if (io.outHoldsObject) keepOutputBytes(io);
    // Declared outside the try so that the handler can name the step that ran out of memory.
    std::string doing = "reading " + plan.input;
    try {
        // Lives inside the try, so the host is destroyed before the handler builds its message.
        modeller::Host host;
        if (!engine::openObject(host, plan.input, io.inFile, error)) return failing.fail(engine::kExitFile, error);
        doing = "writing the page " + plan.page;
        if (!engine::writeObjectPage(host, nullptr, plan.page, io.out, error)) return failing.fail(engine::kExitFile, error);
    } catch (const std::bad_alloc &) {
        // the page's temporary file went with the unwinding
        return failing.fail(engine::kExitOutOfMemory, engine::outOfMemoryWhile(doing));
    }
    return engine::kExitOk;
}

}  // namespace cli
