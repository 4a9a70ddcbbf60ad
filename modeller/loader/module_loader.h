// Loads a module, checks its descriptor, starts it and reads its server table; unloading shuts it
// down with the handle its startup gave.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/module.h"

namespace modeller {

struct ServerInfo {
    std::string className;
    std::string name;
    std::string group;            // tag 0x20000
    std::string enableCondition;  // tag 0x50000, empty when none
    ActivateFunc activate;
};

class ModuleLibrary {
public:
    // Null with the reason in error: a missing file, a missing descriptor, a descriptor this host
    // does not speak, a startup that fails or a malformed server table.
    static std::unique_ptr<ModuleLibrary> load(const std::string &path, std::string &error);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    const std::string &path() const { return path_; }
    const ModuleDescriptor &descriptor() const { return *descriptor_; }
    void *startupHandle() const { return handle_; }
    const std::vector<ServerInfo> &servers() const { return servers_; }
    const ServerInfo *server(std::string_view name) const;
    void *symbol(const char *name) const;

private:
    ModuleLibrary() = default;
    std::string path_;
    void *library_ = nullptr;
    const ModuleDescriptor *descriptor_ = nullptr;
    void *handle_ = nullptr;
    bool started_ = false;
    std::vector<ServerInfo> servers_;
};

}  // namespace modeller
