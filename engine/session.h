// What every run stands on: the module loaded from its file, its commands checked against the
// steps before anything runs, and an object opened into a host as the modeller opens one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"
#include "run_arguments.h"

namespace engine {

// The module at path; null with the reason in error when it cannot be loaded.
std::unique_ptr<modeller::ModuleLibrary> loadModule(const std::string &path, std::string &error);

// Every command of the steps must be the module's: false, naming the first that is not (with the
// closest of its commands), otherwise.
bool checkCommands(const modeller::ModuleLibrary &module, const std::vector<Step> &steps, std::string &error);

// A host as a run uses one: no journal, since nothing there undoes through it, and every element
// a change touches listed only when a page is to show them, as listing them costs a large run.
void setUpHost(modeller::Host &host, bool listChangedElements);

// Reads the object into the host and makes it current, with its first layer in the foreground.
// "-" reads standardInput, the system's file (-1 when there is none).
bool openObject(modeller::Host &host, const std::string &path, int standardInput, std::string &error);

// Makes a newly read object the host's current one, with its first layer in the foreground, as
// the modeller opens an object.
void startOnObject(modeller::Host &host, uint32_t object);

// What a failed allocation of the host's is told as: "out of memory while reading a.lwo", "out of
// memory while running step 2 of 3: Set_NORM". phase as the face's progress names it.
std::string outOfMemoryWhile(const std::string &phase);

}  // namespace engine
