/*
 * Prepares what a run needs before its first step: a loaded module, steps whose commands that
 * module has, and a host with an object ready to work on. Failures come back as a null or false
 * result with a message for the user in error. openObject finishes through startOnObject, so an
 * object read from a path or from standard input starts in the same state.
 */
#include "session.h"

#include <cctype>

#include "display_text.h"
#include "modeller/files/file_system.h"
#include "modeller/formats/object_formats.h"
#include "suggest.h"

namespace engine {

std::string outOfMemoryWhile(const std::string &phase)
{
    // Step labels such as "step 2 of 3: Set_NORM" have no verb and get "running"; other phases are
    // used as they come.
    return "out of memory while " + (phase.starts_with("step ") ? "running " + phase : phase);
}

std::unique_ptr<modeller::ModuleLibrary> loadModule(const std::string &path, std::string &error)
{
    if (!modeller::pathExists(path)) {
        // the system's own reason names the path again and says no more than that it is missing
        error = "no module at " + path + ": keep Tessivane.p beside the program, or name it with --module PATH";
        return nullptr;
    }
    std::string reason;
    auto module = modeller::ModuleLibrary::load(path, reason);
    if (!module) error = "cannot load the module " + path + ": " + reason;
    return module;
}

namespace {

// A scene (.lws) names the objects it places; it is no object itself.
bool isSceneFileName(const std::string &path)
{
    // Without this check the unsigned subtraction below would wrap for a short path and substr
    // would throw.
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".lws";
}

}  // namespace

bool openObject(modeller::Host &host, const std::string &path, int standardInput, std::string &error)
{
    uint32_t object = 0;
    modeller::ObjectFileError fault;
    bool read = false;
    // Checked first so that a negative descriptor never reaches the reader.
    if (path == "-" && standardInput < 0) {
        error = "-: there is no standard input to read";
        return false;
    }
    if (path == "-") {
        read = modeller::readObjectOpenFile(host.scene, standardInput, "-", object, fault);
    } else {
        read = modeller::readObjectFile(host.scene, path, object, fault);
    }
    if (!read) {
        // The name is looked at only once reading has failed, so an object that can be read opens
        // even if it is called .lws.
        error = isSceneFileName(path) ? displayText(path) + " is a scene file (.lws), not an object: tessivane reads "
                                                            "LWO2 object files (.lwo), such as those the scene names"
                                      : fault.message();
        return false;
    }
    startOnObject(host, object);
    return true;
}

void setUpHost(modeller::Host &host, bool listChangedElements)
{
    host.journaling = false;
    host.listChangedElements = listChangedElements;
}

void startOnObject(modeller::Host &host, uint32_t object)
{
    host.currentObject = object;
    modeller::Object &owner = host.scene.object(object);
    owner.foreground.clear();
    // The 0 is a position in layers, not a layer's own number. An object without layers keeps an
    // empty foreground.
    if (!owner.layers.empty()) owner.foreground.push_back(0);
}

bool checkCommands(const modeller::ModuleLibrary &module, const std::vector<Step> &steps, std::string &error)
{
    // The names serve only the suggestion in the message; the lookup itself asks the module.
    std::vector<std::string> names;
    for (const modeller::ServerInfo &server : module.servers())
        names.push_back(server.name);
    for (const Step &step : steps)
        if (step.kind == Step::Kind::Command && !module.server(step.command)) {
            error = "the module has no command " + step.command + didYouMean(step.command, names) +
                    " (tessivane list shows its commands)";
            return false;
        }
    return true;
}

}  // namespace engine
