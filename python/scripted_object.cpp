/*
 * Lets a script open an object file, run the module's commands on it, edit it directly, undo and
 * write it, or run one file as a batch would. A Session claims the process before it loads the
 * module, and a ScriptedObject asks that session for the module before it works. Undo rests on
 * whole states: the bytes of the object before a change are kept in kept_, and restore() reads
 * them into a new host. A ScriptEdit blocks the other changing calls through openEdit until
 * finish() keeps or drops it. Misuse and failures leave as a thrown ScriptFault, except in
 * runBatchFile, which reports a failed file through its return value.
 */
#include "scripted_object.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/command_table.h"
#include "engine/display_text.h"
#include "engine/exit_status.h"
#include "engine/file_run.h"
#include "engine/object_file.h"
#include "engine/object_page.h"
#include "engine/output_names.h"
#include "engine/run_arguments.h"
#include "engine/session.h"
#include "engine/step_runner.h"
#include "engine/type_code.h"
#include "modeller/formats/object_formats.h"

namespace scripting {

namespace {

// the process that holds the session, 0 for none
long sessionProcess = 0;

[[noreturn]] void fail(int status, std::string message)
{
    throw ScriptFault{status, std::move(message), 0, {}, {}};
}

// A systemError of 0 says that the failure did not come from a system call; callers that pass
// errno clear it first, so a stale value is not reported.
[[noreturn]] void failFile(std::string message, int systemError, std::string path)
{
    throw ScriptFault{engine::kExitFile, std::move(message), systemError, std::move(path), {}};
}

// A point or polygon number a script gives, which the object must have.
void refuseMissing(uint32_t number, size_t count, const char *what)
{
    // Numbers count from 0, so the count itself is refused: with 8 points, 7 is the last one
    // accepted.
    if (number >= count)
        fail(engine::kExitUsage, std::string("the object has no ") + what + " " + std::to_string(number) + " (it has " +
                                  std::to_string(count) + ")");
}

// A read object starts as the program starts it: its first layer in the foreground.
void readInto(modeller::Host &host, std::span<const uint8_t> bytes, const std::string &name)
{
    uint32_t object = 0;
    modeller::ObjectFileError fault;
    if (!modeller::readObject(host.scene, bytes, name, object, fault)) failFile(fault.message(), 0, name);
    engine::startOnObject(host, object);
}

// The file read, kept as the state its first change undoes to. A large file is copied from its
// mapping in pieces on several threads: on one, the copy (most of it the faults of its new pages)
// costs a third as much as reading the whole object.
ObjectBytes copyOfFile(const modeller::ObjectInput &input, const std::string &path)
{
    const std::span<const uint8_t> bytes = input.bytes();
    // Made without zeroing the bytes, so the new pages are first touched by the threads that copy
    // into them and not all by this one.
    std::shared_ptr<uint8_t[]> copy = std::make_shared_for_overwrite<uint8_t[]>(bytes.size());
    constexpr size_t kPiece = size_t(4) << 20;
    constexpr unsigned kMostThreads = 8;
    // Rounded up so that a short tail gets a piece: 9 MiB makes 3 pieces of 4, 4 and 1 MiB. An
    // empty file makes none.
    const size_t pieces = (bytes.size() + kPiece - 1) / kPiece;
    std::atomic<size_t> next{0};
    auto copyPieces = [&] {
        // The atomic counter hands each piece to exactly one thread, so the threads write to
        // separate ranges and need no lock. A fast thread simply takes more pieces.
        for (size_t piece = next++; piece < pieces; piece = next++) {
            size_t from = piece * kPiece;
            std::memcpy(copy.get() + from, bytes.data() + from, std::min(kPiece, bytes.size() - from));
        }
    };
    // The count includes the calling thread. 9 MiB on 16 hardware threads gives min(3, 8, 16) = 3,
    // so two are started. The inner max is there because hardware_concurrency may answer 0.
    const size_t threads = std::min<size_t>({pieces, kMostThreads, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> started;
    try {
        for (size_t thread = 1; thread < threads; ++thread)
            started.emplace_back(copyPieces);
    } catch (const std::system_error &) {
        // fewer threads than asked: those started and this one copy it all
    }
    copyPieces();
    // The threads use this function's locals by reference, so each must be joined before anything
    // here returns or throws, and before the copy is read.
    for (std::thread &thread : started)
        thread.join();
    modeller::ObjectFileError fault;
    fault.path = path;
    // Asked after the last byte is copied, so that the answer covers the whole copy; when it is
    // false the copy is dropped.
    if (!input.stayedWhole(fault)) failFile(fault.message(), 0, path);
    // The pointer shares ownership of the whole array while pointing at its first byte, so the
    // buffer lives as long as any ObjectBytes that refers to it.
    return {std::shared_ptr<const uint8_t>(copy, copy.get()), bytes.size()};
}

StepResult stepResult(const engine::StepReport &step)
{
    StepResult result;
    result.step = step.step;
    result.status = step.status;
    result.result = step.result;
    result.failure = step.failure;
    // what the step changed without its elements, which only a page reads
    for (const modeller::EditChange &change : step.changes)
        result.changes.push_back(
            {change.isTag, change.type, change.map, change.mapCreated, change.set, change.removed});
    result.json = engine::stepJson(step);
    return result;
}

}  // namespace

Session::Session(const std::string &modulePath) : path_(modulePath)
{
    // Claimed before loading, so that a second session is refused before it touches the module. If
    // the claim throws, nothing has been taken and nothing needs releasing.
    claimProcess();
    std::string reason;
    module_ = modeller::ModuleLibrary::load(modulePath, reason);
    if (!module_) {
        // A constructor that throws gets no destructor call, so the claim has to be given back
        // here or the process could not open another session.
        releaseProcess();
        failFile("cannot load the module " + modulePath + ": " + reason, 0, modulePath);
    }
    owner_ = static_cast<long>(getpid());
}

Session::~Session()
{
    if (owner_ == static_cast<long>(getpid())) close();
}

void Session::close()
{
    // A second close, or one in a forked child that inherited this session, returns with nothing
    // done.
    if (!module_ || owner_ != static_cast<long>(getpid())) return;
    module_.reset();
    // Given up after the module is let go, so that a new session cannot claim the process while
    // this one still holds its module.
    releaseProcess();
}

// The gate for each use of the session: callers that need no module still call it for its two
// checks. The owner is tested first, so a forked child hears about the fork even if the session
// was closed.
const modeller::ModuleLibrary &Session::module() const
{
    if (owner_ != static_cast<long>(getpid()))
        fail(engine::kExitUsage, "this session was opened by process " + std::to_string(owner_) +
                                  ", which this one was forked from: the module's state is that process's; open a "
                                  "session in a fresh process (the forkserver or spawn start method)");
    if (!module_) fail(engine::kExitUsage, "the session is closed");
    return *module_;
}

void Session::claimProcess()
{
    // A fork copies sessionProcess along with the rest of memory, which is how a child is
    // recognised. If process 100 claims and then forks 101, the child finds 100, which is neither
    // itself nor 0, and is refused.
    const long self = static_cast<long>(getpid());
    if (sessionProcess == self)
        fail(engine::kExitUsage, "a session is already open in this process: the module is loaded once per process, "
                              "so use that session (or close it first)");
    if (sessionProcess != 0)
        fail(engine::kExitUsage, "this process was forked from process " + std::to_string(sessionProcess) +
                                  ", which holds a session: the module's state would be shared; start the process "
                                  "with the forkserver or spawn start method");
    sessionProcess = self;
}

void Session::releaseProcess()
{
    // Clears just the caller's own claim; in a forked child the number is the parent's and stays.
    if (sessionProcess == static_cast<long>(getpid())) sessionProcess = 0;
}

ScriptedObject::ScriptedObject(std::shared_ptr<Session> session, const std::string &path, bool forPage)
    : session_(std::move(session)), host_(std::make_shared<modeller::Host>())
{
    // Called for its checks alone: a closed or inherited session is refused before the file is
    // opened.
    session_->module();
    engine::setUpHost(*host_, forPage);
    modeller::ObjectFileError fault;
    modeller::ObjectInput input;
    errno = 0;
    if (!modeller::openObjectFile(input, path, fault)) failFile(fault.message(), errno, path);
    input_ = copyOfFile(input, path);
    // Read from the copy and not from the mapping, so the object and the state that undo returns
    // to come from the same bytes.
    readInto(*host_, input_.bytes(), path);
    report_.input = path;
}

void ScriptedObject::refuseDuringEdit() const
{
    // The pointer is set at the end of ScriptEdit's constructor and cleared by its finish().
    if (openEdit) fail(engine::kExitUsage, "an edit of this object is open: finish it (leave its with block) first");
}

ObjectBytes ScriptedObject::currentBytes() const
{
    // with no change kept, the object is the file read
    if (kept_.empty()) return input_;
    // Layers in the foreground and selections may differ from the file without an entry in kept_;
    // that does no harm, as restore() carries them over from the current host and not from these
    // bytes.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    modeller::ObjectFileError fault;
    if (!modeller::writeObject(host_->scene, host_->currentObject, *bytes, fault))
        fail(engine::kExitFile, "cannot keep the object's state to undo to: " + fault.what);
    // Points into the vector and shares its ownership, so the vector must not be resized from here
    // on.
    return {std::shared_ptr<const uint8_t>(bytes, bytes->data()), bytes->size()};
}

void ScriptedObject::restore(std::span<const uint8_t> bytes)
{
    // a new host, so that views of the old one stay as they were; the host's own state, the
    // foreground and the selection carry over, as undo in the modeller leaves them
    auto host = std::make_shared<modeller::Host>();
    engine::setUpHost(*host, host_->listChangedElements);
    readInto(*host, bytes, report_.input);
    host->selectionMode = host_->selectionMode;
    host->productInfo = host_->productInfo;
    host->currentWeightMap = host_->currentWeightMap;
    // Still the old host's object, as host_ is replaced on the last line. A fault thrown while
    // reading therefore leaves the current host in place.
    const modeller::Object &was = object();
    modeller::Object &now = host->scene.object(host->currentObject);
    now.foreground = was.foreground;
    // Layers, points and polygons are matched by their place, up to the shorter list. If a layer
    // now has 10 points and the restored one 8, the first 8 flags are copied and the other two are
    // dropped.
    for (size_t layer = 0; layer < was.layers.size() && layer < now.layers.size(); ++layer) {
        const modeller::Layer &from = was.layers[layer];
        const modeller::Layer &to = now.layers[layer];
        for (size_t i = 0; i < from.points.size() && i < to.points.size(); ++i)
            host->scene.point(to.points[i]).selected = host_->scene.point(from.points[i]).selected;
        for (size_t i = 0; i < from.polygons.size() && i < to.polygons.size(); ++i)
            host->scene.polygon(to.polygons[i]).selected = host_->scene.polygon(from.polygons[i]).selected;
    }
    host_ = std::move(host);
}

std::vector<StepResult> ScriptedObject::run(const std::vector<std::string> &words, bool keepGoing)
{
    refuseDuringEdit();
    const modeller::ModuleLibrary &module = session_->module();
    // The parser is the program's own and takes the file among its words, so "-" stands in the
    // place where runBatchFile puts its path.
    std::vector<std::string> args{"-"};
    args.insert(args.end(), words.begin(), words.end());
    engine::RunPlan plan;
    std::string error;
    if (!engine::parseRunArguments(args, plan, error)) fail(engine::kExitUsage, error);
    // The "-" counts as one input, so more than one means that the words named a file themselves.
    if (plan.inputs.size() > 1 || !plan.filesFrom.empty() || !plan.output.empty() || !plan.outDir.empty() ||
        plan.json || plan.batchChild || plan.jobs != 0)
        fail(engine::kExitUsage, "steps take no files, outputs or report options: the object is the one the steps are "
                              "run on, and it is written with write()");
    // All steps are checked before the first one runs, so an unknown command late in the list
    // costs no work.
    if (!engine::checkCommands(module, plan.steps, error)) fail(engine::kExitUsage, error);
    plan.keepGoing = keepGoing;

    // a run of selections and layers alone changes nothing to undo
    bool commands = std::any_of(plan.steps.begin(), plan.steps.end(),
                                [](const engine::Step &step) { return step.kind == engine::Step::Kind::Command; });
    ObjectBytes before = commands ? currentBytes() : ObjectBytes{};
    engine::RunReport part;
    int status = 0;
    {
        // The lock belongs to the session and not to the object: objects that share a session
        // share its one module, so their commands run one at a time.
        std::lock_guard<std::mutex> oneCommand(session_->commands);
        status = engine::runSteps(*host_, module, plan, engine::RunFace{}, part);
    }
    bool changed = std::any_of(part.steps.begin(), part.steps.end(),
                               [](const engine::StepReport &step) { return !step.changes.empty(); });
    // a fault of the script, or a failed step without keepGoing, leaves the object as it was
    if (!part.error.empty()) {
        // The state predates the whole run, so changes of earlier steps that succeeded are taken
        // back too. The report and kept_ are not yet touched here and need no repair.
        if (changed) restore(before.bytes());
        ScriptFault fault{status, part.error, 0, {}, {}};
        if (!part.steps.empty() && !part.steps.back().failure.empty())
            fault.stepJson = engine::stepJson(part.steps.back());
        throw fault;
    }
    std::vector<StepResult> results;
    for (engine::StepReport &step : part.steps) {
        // Copied out before the next line moves the step into the report and leaves it emptied.
        results.push_back(stepResult(step));
        report_.steps.push_back(std::move(step));
    }
    if (keepGoing) report_.keepGoing = true;
    // The first status other than success stays; a later good run does not clear it.
    if (report_.status == engine::kExitOk) report_.status = status;
    // One entry for the run however many steps it had, so a single undo takes back the changes of
    // all of them.
    if (changed) kept_.push_back({before, results.size()});
    return results;
}

void ScriptedObject::keepEdit(std::vector<modeller::EditChange> changes,
                              ObjectBytes before)
{
    // An edit that changed nothing leaves no step in the report and nothing to undo.
    if (changes.empty()) return;
    engine::StepReport step;
    step.step = "edit";
    step.workedOn = engine::workedOn(*host_, "edit");
    step.changes = std::move(changes);
    report_.steps.push_back(std::move(step));
    kept_.push_back({std::move(before), 1});
}

void ScriptedObject::write(const std::string &path)
{
    refuseDuringEdit();
    std::string message;
    errno = 0;
    if (!engine::writeObjectFile(host_->scene, host_->currentObject, path, message)) failFile(message, errno, path);
    // Recorded after the write succeeded, so a failed write leaves the report's earlier output as
    // it was.
    report_.output = path;
    report_.written = true;
}

void ScriptedObject::writePage(const std::string &page)
{
    refuseDuringEdit();
    std::string error;
    if (!host_->listChangedElements)
        fail(engine::kExitUsage, "a page needs the object opened for one: open(path, page=True), so that its steps "
                              "list the elements they change");
    if (page == "-") fail(engine::kExitUsage, "the page is written to a file: give its name");
    if (!engine::pageNamesAnotherFile(page, report_.input, error)) fail(engine::kExitUsage, error);
    std::ostringstream unused;
    errno = 0;
    if (!engine::writeObjectPage(*host_, &report_, page, unused, error)) failFile(error, errno, page);
}

void ScriptedObject::undo()
{
    refuseDuringEdit();
    if (kept_.empty()) fail(engine::kExitUsage, "nothing to undo: the object is as it was read");
    Kept last = kept_.back();
    // Restored before the entry is dropped, so if this throws the entry is still there to undo to.
    // Once the last entry is gone the object matches the file read again, which currentBytes()
    // relies on.
    restore(last.before.bytes());
    kept_.pop_back();
    report_.steps.resize(report_.steps.size() - last.steps);
}

std::string ScriptedObject::reportJson() const
{
    return engine::reportJson(report_);
}

const modeller::Layer &ScriptedObject::layer(int number)
{
    // Scripts count layers from 1 and the object from 0, and numbers may have gaps. With layers
    // numbered 0 and 4, a script's 5 becomes 4 and is found at index 1; a negative index means no
    // such layer.
    int index = object().layerIndex(number - 1);
    if (index < 0)
        fail(engine::kExitUsage,
             "the object has no layer " + std::to_string(number) + " (its layers: " + engine::layerNumbers(object()) + ")");
    return object().layers[static_cast<size_t>(index)];
}

std::vector<uint32_t> ScriptedObject::foreground() const
{
    std::vector<uint32_t> numbers;
    const modeller::Object &owner = host_->scene.object(host_->currentObject);
    // The foreground holds places in the layer list, not layer numbers, so each is looked up and
    // turned into the script's count from 1.
    for (uint32_t layer : owner.foreground)
        numbers.push_back(static_cast<uint32_t>(owner.layers[layer].number + 1));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void ScriptedObject::setForeground(const std::vector<int> &numbers)
{
    refuseDuringEdit();
    std::string list;
    for (int number : numbers)
        list += (list.empty() ? "" : ",") + std::to_string(number);
    if (numbers.empty()) fail(engine::kExitUsage, "the foreground needs at least one layer");
    // Goes through run() as the words --layer and, for layers 1 and 3, "1,3", so the choice is
    // checked and reported like any other step. It holds no command, so no undo state is taken.
    run({"--layer", list}, false);
}

ScriptEdit::ScriptEdit(ScriptedObject &object) : object_(object)
{
    if (object.openEdit) fail(engine::kExitUsage, "an edit of this object is open already");
    object.session().module();
    // Taken before the edit opens, since finish() needs the state without any of its writes.
    before_ = object.currentBytes();
    // every layer of the object is in the edit; the foreground stays as it was
    modeller::Object &owner = object.object();
    // The full list of layers is in place just while the edit is built, then the script's own
    // foreground returns.
    std::vector<uint32_t> foreground = owner.foreground;
    owner.foreground.clear();
    for (uint32_t layer = 0; layer < owner.layers.size(); ++layer)
        owner.foreground.push_back(layer);
    edit_.emplace(object.host()->scene, object.host()->currentObject, LWM_MODE_POLYGON);
    owner.foreground = foreground;
    // Set last, so that a constructor that throws does not leave the object blocked by an edit
    // that does not exist.
    object.openEdit = this;
}

ScriptEdit::~ScriptEdit()
{
    // An edit that was not finished explicitly is dropped, not kept.
    if (edit_) finish(false);
}

void ScriptEdit::setPointValues(uint32_t type, const std::string &name, const std::vector<uint32_t> &points,
                                const float *values, int dimension)
{
    if (!edit_) fail(engine::kExitUsage, "the edit is finished");
    // Set before the first write, so that a call that fails halfway still makes finish(false) put
    // the old state back.
    touched_ = true;
    const modeller::Scene &scene = object_.host()->scene;
    for (size_t i = 0; i < points.size(); ++i) {
        refuseMissing(points[i], scene.pointCount(), "point");
        // The values lie end to end, dimension floats per point: with dimension 3, the point at
        // place 2 starts at values + 6. The caller must supply points.size() times dimension
        // floats.
        EDError error = edit_->writePointValue(scene.pointHandle(modeller::PointIndex{points[i]}), type, name.c_str(), dimension,
                                               values + i * static_cast<size_t>(dimension));
        if (error != EDERR_NONE)
            fail(engine::kExitUsage, "map " + modeller::lwidText(type) + " \"" + name + "\" of dimension " +
                                      std::to_string(dimension) + " cannot take the value of point " +
                                      std::to_string(points[i]) + " (error " + std::to_string(error) + ")");
    }
}

void ScriptEdit::setPolygonTags(uint32_t type, const std::vector<uint32_t> &polygons,
                                const std::vector<std::string> &texts)
{
    if (!edit_) fail(engine::kExitUsage, "the edit is finished");
    touched_ = true;
    const modeller::Scene &scene = object_.host()->scene;
    for (size_t i = 0; i < polygons.size(); ++i) {
        refuseMissing(polygons[i], scene.polygonCount(), "polygon");
        // Texts go with polygons by place, so the caller must give at least as many texts as
        // polygons.
        EDError error = edit_->setPolygonTag(scene.polygonHandle(modeller::PolygonIndex{polygons[i]}), type, texts[i].c_str());
        if (error != EDERR_NONE)
            fail(engine::kExitUsage, "tag " + modeller::lwidText(type) + " of polygon " + std::to_string(polygons[i]) +
                                      " cannot be set (error " + std::to_string(error) + ")");
    }
}

void ScriptEdit::finish(bool keep)
{
    // Makes a second call harmless, including the destructor's after an explicit finish.
    if (!edit_) return;
    std::vector<modeller::EditChange> changes;
    edit_->finish(keep ? EDERR_NONE : EDERR_USERABORT, true, changes);
    edit_.reset();
    // Cleared before the state is kept or restored, so the object is free for further work even if
    // one of those throws.
    object_.openEdit = nullptr;
    if (keep) object_.keepEdit(std::move(changes), std::move(before_));
    // the edit's playback leaves the tag texts it added in the object's list: the state before
    // the edit is put back whole
    else if (touched_) object_.restore(before_.bytes());
}

uint32_t codeOf(const std::string &text)
{
    LWID code = 0;
    if (!engine::parseTypeCode(text, code))
        fail(engine::kExitUsage, "\"" + text + "\" is no type code: a code is four letters, as WGHT or SURF");
    return code;
}

namespace {

// The file's object of a batch's report for a file that failed before it was worked on, with the
// program's message on err.
int failedFile(const std::string &input, int status, const std::string &error, std::string &report, std::string &err)
{
    report = engine::failedFileJson("run", input, status, error) + "\n";
    err = "tessivane: " + engine::displayText(error) + "\n";
    return status;
}

}  // namespace

// Misuse of the arguments, and a process that already has a session, throw a ScriptFault. From
// opening the output onwards, failures come back as the status, with the report and the message
// filled in, so that a batch can go on to its next file.
int runBatchFile(const std::string &path, const std::vector<std::string> &words, const std::string &outDir,
                 const std::string &modulePath, std::string &report, std::string &err)
{
    if (std::find(words.begin(), words.end(), "--out-dir") != words.end())
        fail(engine::kExitUsage, "the steps take no files or outputs: the file is given as path, the folder as out_dir");
    // the folder goes with the steps, so that --base and --suffix among them shape its names
    std::vector<std::string> args{path};
    args.insert(args.end(), words.begin(), words.end());
    if (!outDir.empty()) args.insert(args.end(), {"--out-dir", outDir});
    engine::RunPlan plan;
    std::string error;
    if (!engine::parseRunArguments(args, plan, error)) fail(engine::kExitUsage, error);
    if (plan.inputs.size() > 1 || !plan.filesFrom.empty() || !plan.output.empty())
        fail(engine::kExitUsage, "the steps take no files or outputs: the file is given as path, the folder as out_dir");
    // the output named and its folders made as the batch does before it starts its files
    std::vector<std::string> outputs;
    if (!engine::nameOutputs(plan, {}, outputs, error)) fail(engine::kExitUsage, error);
    if (!engine::makeOutputFolders(outputs, error)) fail(engine::kExitFile, error);

    // then the file as the batch's child runs it: one module of its own, and no one to ask
    Session::claimProcess();
    // Declared after the claim, so a refused claim releases nothing, and before the module, so on
    // each way out the module is let go first and the claim after it.
    struct Release {
        ~Release() { Session::releaseProcess(); }
    } release;
    plan.batchChild = true;
    // A name with a leading dash gets a folder in front so it cannot pass for an option: "-a"
    // becomes "./-a". A lone "-" stays as it is.
    const std::string input = path.size() > 1 && path[0] == '-' ? "./" + path : path;
    modeller::OutputFile file;
    modeller::OutputError fileError;
    engine::ObjectOutput output{outputs.empty() ? std::string() : outputs.front(), &file, &fileError, nullptr};
    // Opened before the module is loaded, so an output that cannot be written is reported before
    // any work is done. With no output named, nothing is opened.
    if (!output.path.empty() && !file.open(output.path, fileError))
        return failedFile(input, engine::kExitFile, fileError.message(), report, err);
    auto module = engine::loadModule(modulePath, error);
    if (!module) return failedFile(input, engine::kExitFile, error, report, err);
    if (!engine::checkCommands(*module, plan.steps, error))
        return failedFile(input, engine::kExitUsage, error, report, err);
    engine::FileRun run{input, -1, {}, nullptr, output};
    engine::RunReport ran;
    bool pageWritten = false;
    engine::runFile(*module, plan, run, engine::RunFace{}, ran, pageWritten);
    report = engine::reportJson(ran) + "\n";
    if (!ran.error.empty()) err = "tessivane: " + engine::displayText(ran.error) + "\n";
    return ran.status;
}

}  // namespace scripting
