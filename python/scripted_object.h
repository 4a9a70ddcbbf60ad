// The objects of a Python session: each file read into a host of its own, the module loaded once
// for all of them, and the steps taken by the program's own step runner. Every kept change (a
// command's, or a script's edit) pushes the object's state before it onto a stack, so that undo
// goes back one change at a time; the state is kept as the object's LWO2 bytes, the file read
// itself for the first change.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/report.h"
#include "modeller/edit/mesh_edit.h"
#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"

namespace scripting {

// A failure as the program's exit statuses tell it, for the binding to raise.
struct ScriptFault {
    int status = 0;
    std::string message;
    int systemError = 0;        // a file error's errno, 0 when the system gave none
    std::string path;           // a file error's file
    std::string stepJson;       // a failed step: its object of the JSON report
};

// The loaded module, one per process. A child forked from a process with a session inherits the
// module's state and is refused.
class Session {
public:
    // Throws ScriptFault when a session is open in this process or the module cannot be loaded.
    explicit Session(const std::string &modulePath);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void close();
    // Throws ScriptFault when the session is closed or belongs to the process this one was forked from.
    const modeller::ModuleLibrary &module() const;
    const std::string &modulePath() const { return path_; }
    bool isOpen() const { return module_ != nullptr; }
    // commands run one at a time in the process: the host the module calls is the process's
    std::mutex commands;

    // Refuses a second session, or one in a forked child, with the fault to raise.
    static void claimProcess();
    static void releaseProcess();

private:
    std::string path_;
    std::unique_ptr<modeller::ModuleLibrary> module_;
    long owner_ = 0;  // the process that loaded it
};

// A state of an object to undo to: the bytes of its LWO2 file, shared by the states that hold it.
struct ObjectBytes {
    std::shared_ptr<const uint8_t> owner;  // the first byte, keeping the buffer alive
    size_t size = 0;
    std::span<const uint8_t> bytes() const { return {owner.get(), size}; }
};

struct StepResult {
    std::string step;
    int status = 0;
    int result = 0;
    std::string failure;
    std::vector<modeller::EditChange> changes;  // without their elements
    std::string json;  // the step's object of the JSON report
};

class ScriptEdit;

class ScriptedObject {
public:
    // Reads the file; throws ScriptFault (status 3) with the program's message when it cannot.
    // forPage: its changes list every element they change, as those of `run --view` do, for the
    // page; listing them is costly on a large run, so the program and an object not for a page
    // leave it out.
    ScriptedObject(std::shared_ptr<Session> session, const std::string &path, bool forPage);

    const std::shared_ptr<modeller::Host> &host() const { return host_; }
    modeller::Object &object() { return host_->scene.object(host_->currentObject); }
    const std::string &path() const { return report_.input; }
    std::mutex &busy() { return busy_; }
    Session &session() { return *session_; }

    // The steps as `tessivane run FILE ... ` takes them between the file and its output. A step
    // that fails throws, leaving the object as it was, unless keepGoing; a fault of the script
    // always does.
    std::vector<StepResult> run(const std::vector<std::string> &words, bool keepGoing);
    // Writes the object as -o does: a temporary file renamed into place.
    void write(const std::string &path);
    // Writes the page of the object with its kept steps as the run; only an object read for a page.
    void writePage(const std::string &page);
    // Takes back the last kept change; throws when there is none.
    void undo();
    size_t undoDepth() const { return kept_.size(); }
    // The run so far, as `run --json` gives a file's object.
    std::string reportJson() const;

    // The layer of the modeller's number (from 1); throws when there is none.
    const modeller::Layer &layer(int number);
    std::vector<uint32_t> foreground() const;
    void setForeground(const std::vector<int> &numbers);

    // a script's edit, which ScriptEdit opens and closes
    ScriptEdit *openEdit = nullptr;
    void keepEdit(std::vector<modeller::EditChange> changes, ObjectBytes before);
    ObjectBytes currentBytes() const;
    // Puts the object back as the bytes hold it, keeping the host's state and the selection.
    void restore(std::span<const uint8_t> bytes);

private:
    void refuseDuringEdit() const;

    std::shared_ptr<Session> session_;
    std::shared_ptr<modeller::Host> host_;  // shared with the views taken of it
    ObjectBytes input_;
    struct Kept {
        ObjectBytes before;
        size_t steps;  // report steps it added
    };
    std::vector<Kept> kept_;
    engine::RunReport report_;
    std::mutex busy_;
};

// The script's own edit: a mesh edit over every layer of the object, kept as one change or played
// back whole.
class ScriptEdit {
public:
    explicit ScriptEdit(ScriptedObject &object);
    ~ScriptEdit();
    ScriptEdit(const ScriptEdit &) = delete;
    ScriptEdit &operator=(const ScriptEdit &) = delete;

    // points are the object's point numbers; values hold `dimension` floats per point
    void setPointValues(uint32_t type, const std::string &name, const std::vector<uint32_t> &points,
                        const float *values, int dimension);
    void setPolygonTags(uint32_t type, const std::vector<uint32_t> &polygons, const std::vector<std::string> &texts);
    void finish(bool keep);

private:
    ScriptedObject &object_;
    ObjectBytes before_;
    std::optional<modeller::MeshEdit> edit_;
    bool touched_ = false;
};

// A type code as the engine reads one ("WGHT"; "RGB" and "RGB " alike); throws ScriptFault
// (status 2) for anything else.
uint32_t codeOf(const std::string &text);

// One file of a batch, as `tessivane run FILES... WORDS --out-dir DIR --json` runs each: the same
// arguments in this process, with the module loaded for this file alone. The report is the
// file's object of the batch's JSON.
int runBatchFile(const std::string &path, const std::vector<std::string> &words, const std::string &outDir,
                 const std::string &modulePath, std::string &report, std::string &err);

}  // namespace scripting
