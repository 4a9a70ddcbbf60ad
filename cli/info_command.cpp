// `tessivane info`: what objects hold, as text or JSON, one file in-process and several as a batch.
#include <algorithm>
#include <new>

#include "batch.h"
#include "element_list.h"
#include "engine/display_text.h"
#include "engine/exit_status.h"
#include "engine/run_arguments.h"
#include "engine/session.h"
#include "engine/suggest.h"
#include "file_lists.h"
#include "json_document.h"
#include "map_values.h"
#include "object_info.h"
#include "subcommands.h"

namespace cli {

const char *const kInfoHelp = R"(usage: tessivane info FILE... [--polygons] [--points] [--values TYPE:NAME]
           [--json] [-j N] [--files-from LIST [--null]] [--no-glob]

Tells what LWO2 objects hold: their layers (numbered from 1, as the modeller
numbers them) with their point and polygon counts by polygon type, their
bounding box, pivot, parent and hidden flag; their polygon tag types with
their distinct values (in the order the polygons hold them; the text shows
8 of each type and how many more, the JSON all); their vertex maps with
type, dimension and the number of per-point and per-polygon values; the
surfaces they define (name, colour, smoothing angle, the images they use)
and the images (CLIP) they reference. Type codes are shown without the
spaces that pad them (RGB, not "RGB "); the JSON gives the four bytes as
typeRaw beside where they differ.

  --polygons   lists every polygon: its layer, its index within the layer
               (pol:N with that layer alone in the foreground), its type,
               its corners' points (pnt:N) and its tags
  --points     lists every point: its layer, its index (pnt:N) and position
  --values TYPE:NAME
               lists every value of the vertex map, per point and per
               polygon corner (NORM:Normals); a file without that map
               fails with status 8
  --json       the report as one JSON object
  -j N         with several files, N at once (default: one per core)
  --files-from LIST
               reads the files LIST names too, one path a line (- for
               standard input), read as UTF-8 (on Windows, in the ANSI
               code page when it is not)
  --null       the paths of LIST each end in NUL, not a line end
  --no-glob    takes * and ? in FILE as they are: on Windows the program
               expands them itself, as other systems' shells do

Names that are not UTF-8 are decoded from code page 932 and marked so: the
text puts (code page 932) after the name, JSON puts NAMEBytes (the bytes) and
NAMEEncoding "cp932" beside it. Control characters are shown escaped.
)";

namespace {

struct InfoPlan {
    std::vector<std::string> inputs;
    // The options that shape each file's report, in the order given, for runBatch to receive
    // beside the inputs. Those that concern the run as a whole (-j, --files-from, --null,
    // --no-glob, --batch-child) are kept out of it.
    std::vector<std::string> shared;
    std::string values;  // --values TYPE:NAME
    bool polygons = false, points = false, json = false, batchChild = false;
    // 0, also the value when -j is not given, stands for one per core.
    unsigned jobs = 0;
    FileLists lists;
};

// Goes through the arguments from left to right and stops at the first fault with its reason in
// error. The plan may be half filled then, so it is to be used only after true.
bool parseInfoArguments(const std::vector<std::string> &args, InfoPlan &plan, std::string &error)
{
    bool literal = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone - is too short to be an option and so becomes an input, standard input. After --
        // nothing is an option: "-- --points" names a file called --points, and a second -- is an
        // input too.
        bool option = !literal && arg.size() > 1 && arg[0] == '-';
        if (!literal && arg == "--") {
            literal = true;
        } else if (!option) {
            plan.inputs.push_back(arg);
        } else if (arg == "--polygons" || arg == "--points" || arg == "--json") {
            (arg == "--polygons" ? plan.polygons : arg == "--points" ? plan.points : plan.json) = true;
            plan.shared.push_back(arg);
        } else if (arg == "--batch-child") {
            plan.batchChild = true;
        } else if (arg == "--null" || arg == "--no-glob") {
            (arg == "--null" ? plan.lists.nullSeparated : plan.lists.noGlob) = true;
        } else if (arg == "--files-from") {
            // An empty LIST is refused like a missing one, because gatherInputs takes an empty
            // filesFrom to mean that no list was asked for.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = "--files-from needs a file that lists paths, or - for standard input";
                return false;
            }
            plan.lists.filesFrom = args[++i];
        } else if (arg == "--values" && i + 1 < args.size()) {
            plan.values = args[++i];
            // The shortest text that passes has three characters, as A:B does; "A:" has its colon
            // but only two, and fails.
            if (plan.values.find(':') == std::string::npos || plan.values.size() < 3) {
                error = "--values takes TYPE:NAME, a map's type and name (NORM:Normals), not " + plan.values;
                return false;
            }
            // The option and its value go in as two neighbouring arguments, the form this parser
            // itself reads. Given twice, both pairs are kept here, and the last one wins when they
            // are parsed in order.
            plan.shared.insert(plan.shared.end(), {arg, plan.values});
        } else if ((arg == "-j" || arg == "--jobs") && i + 1 < args.size()) {
            if (!engine::parseJobs(args[++i], plan.jobs)) {
                // The index already stands on the value, so args[i] is what was given, while arg
                // still refers to the option and names it as it was spelled, -j or --jobs.
                error = arg + " takes the number of files to read at once (0 for one per core), not " + args[i];
                return false;
            }
        } else {
            error = "unknown option " + arg +
                    engine::didYouMean(arg, {"--polygons", "--points", "--values", "--json", "--jobs", "--files-from",
                                             "--null", "--no-glob", "--module", "--help"});
            return false;
        }
    }
    // Naming a list is enough at this point, although it may turn out to hold no path;
    // gatherInfoInputs tests for that once the list is read.
    if (plan.inputs.empty() && plan.lists.filesFrom.empty()) {
        error = "info needs an object file";
        return false;
    }
    return true;
}

// The inputs the arguments name, with the list's; the exit status, with the reason in error.
int gatherInfoInputs(ProgramIo &io, InfoPlan &plan, std::string &error)
{
    // a batch's child is given its one file as it was found
    if (plan.batchChild) plan.lists.noGlob = true;
    if (int status = gatherInputs(io, plan.lists, plan.inputs, error)) return status;
    if (!plan.inputs.empty()) return engine::kExitOk;
    // Reached only with a list named, since parseInfoArguments refuses arguments with neither an
    // input nor a list; the message can therefore count on filesFrom.
    error = "info needs an object file: " + plan.lists.filesFrom + " lists none";
    return engine::kExitUsage;
}

// The report of the object read, or of why it could not be; map is the one --values names.
int reportObject(ProgramIo &io, const InfoPlan &plan, modeller::Host &host, const modeller::VMap *map, int status,
                 const std::string &error)
{
    // Needs exactly one input: infoCommand hands several to runBatch, and gatherInfoInputs refuses
    // none at all.
    const std::string &input = plan.inputs.front();
    // The reason goes to the error stream in both forms. The text form then writes nothing to the
    // output, while the JSON form still writes an object that carries the same error and the
    // status.
    if (status != engine::kExitOk) io.err << "tessivane: " << engine::displayText(error) << "\n";
    if (!plan.json) {
        if (status != engine::kExitOk) return status;
        io.out << objectInfo(host.scene, host.currentObject);
        if (plan.polygons) io.out << polygonListText(host.scene, host.currentObject);
        if (plan.points) io.out << pointListText(host.scene, host.currentObject);
        if (map) io.out << mapValuesText(host.scene, host.currentObject, *map);
        return engine::kExitOk;
    }
    // The file's object gets a writer of its own because it is used in two ways: printed bare for
    // a batch's child, or placed in the "files" array of a whole document.
    modeller::JsonWriter file;
    file.beginObject();
    file.text("input", input);
    file.key("error");
    if (status == engine::kExitOk)
        file.null();
    else
        file.value(error);
    file.key("status");
    file.value(int64_t(status));
    // After a failure the object stops at input, error and status. The members that describe the
    // object are then absent, not empty, which holds for a missing --values map as well, even
    // though the file itself was read.
    if (status == engine::kExitOk) {
        objectInfoJson(file, host.scene, host.currentObject);
        if (plan.polygons) polygonListJson(file, host.scene, host.currentObject);
        if (plan.points) pointListJson(file, host.scene, host.currentObject);
        if (map) mapValuesJson(file, host.scene, host.currentObject, *map);
    }
    file.endObject();
    if (plan.batchChild) {
        io.out << file.text() << "\n";
    } else {
        io.out << jsonDocument("info", status, status == engine::kExitOk ? std::string() : error,
                               [&](modeller::JsonWriter &json) {
                                   json.key("files");
                                   json.beginArray();
                                   // Added raw because it is JSON already; value would write it as
                                   // one quoted string.
                                   json.raw(file.text());
                                   json.endArray();
                               });
    }
    return status;
}

}  // namespace

int infoCommand(ProgramIo &io, const std::vector<std::string> &args, const std::string &modulePath)
{
    InfoPlan plan;
    std::string error;
    // Made from the raw arguments before they are parsed, so that a fault found by the parser can
    // itself be reported as JSON.
    Failing failing{io, "info", wantsJson(args), {}};
    if (!parseInfoArguments(args, plan, error)) return failing.fail(engine::kExitUsage, error);
    if (int status = gatherInfoInputs(io, plan, error)) return failing.fail(status, error);
    if (plan.inputs.size() > 1) {
        // Tested after the list's paths have joined the inputs, so a - that stands in the list
        // counts like one on the command line.
        if (std::find(plan.inputs.begin(), plan.inputs.end(), "-") != plan.inputs.end())
            return failing.fail(engine::kExitUsage, "standard input (-) can be read for one file only");
        return runBatch({"info", plan.inputs, plan.shared, {}, plan.jobs, plan.json, modulePath}, io);
    }

    const std::string &input = plan.inputs.front();
    if (plan.batchChild) failing.batchInput = input;
    // Declared outside the try so that the handler can tell which stage ran out of memory:
    // "reading " until the object is open, "telling about " from then on.
    const char *doing = "reading ";
    try {
        // Lives inside the try, so it is destroyed before the handler runs, and the memory it held
        // is released before the failure's text is put together.
        modeller::Host host;
        int status = engine::openObject(host, input, io.inFile, error) ? engine::kExitOk : engine::kExitFile;
        doing = "telling about ";
        const modeller::VMap *map = nullptr;
        // A map is looked for only in an object that was read. A null map thus means either that
        // none was asked for or that status already holds a failure, and reportObject can go by
        // the pointer alone.
        if (status == engine::kExitOk && !plan.values.empty()) {
            map = findMap(host.scene.object(host.currentObject), plan.values, error);
            if (!map) status = engine::kExitFileLacks;
        }
        // Called on failure too, as the JSON form has to give an object for a file that could not
        // be read.
        return reportObject(io, plan, host, map, status, error);
    } catch (const std::bad_alloc &) {
        // the host's memory ran out on this file: the report of it is the failure
        return failing.fail(engine::kExitOutOfMemory, engine::outOfMemoryWhile(doing + input));
    }
}

}  // namespace cli
