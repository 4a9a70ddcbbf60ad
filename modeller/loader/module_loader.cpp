/*
 * Opens a shared library, checks the descriptor it exports, runs its startup and copies its server
 * table into ServerInfo records. A step that fails returns null with the path and the reason in
 * error, and the destructor of the half-built object then undoes just the steps that were reached.
 * The descriptor is read in place, so it holds only while the ModuleLibrary lives.
 */
#include "modeller/loader/module_loader.h"

#include <cstdio>

#include "modeller/loader/shared_library.h"

namespace modeller {

namespace {

// A table longer than this is taken as unterminated.
constexpr int kMaxServers = 1024;
constexpr int kMaxTags = 64;

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

bool readServers(const ServerRecord *table, std::vector<ServerInfo> &servers, std::string &error)
{
    for (int i = 0;; ++i) {
        // The limit is tested before the record is read, so the closing record must stand at index
        // 1023 or earlier: at most 1023 servers.
        if (i == kMaxServers) {
            error = "server table has no closing record";
            return false;
        }
        const ServerRecord &record = table[i];
        // All four pointers must be null to close the table; a record with just tagInfo set is an
        // error.
        if (!record.className && !record.name && !record.activate && !record.tagInfo) return true;
        if (!record.className || !record.name || !record.activate) {
            error = "server record " + std::to_string(i + 1) + " lacks its class, name or activation";
            return false;
        }
        ServerInfo info{record.className, record.name, {}, {}, record.activate};
        for (int t = 0; record.tagInfo && record.tagInfo[t].string; ++t) {
            // The loop condition has already read entry 64 here, so a list of 64 tags passes if
            // that entry closes it.
            if (t == kMaxTags) {
                error = "tag list of " + info.name + " has no closing entry";
                return false;
            }
            if (record.tagInfo[t].tag == SRVTAG_CMDGROUP) info.group = record.tagInfo[t].string;
            else if (record.tagInfo[t].tag == SRVTAG_ENABLE) info.enableCondition = record.tagInfo[t].string;
        }
        servers.push_back(std::move(info));
    }
}

}  // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::load(const std::string &path, std::string &error)
{
    std::unique_ptr<ModuleLibrary> module(new ModuleLibrary);
    module->path_ = path;
    module->library_ = openLibrary(path, error);
    if (!module->library_) return nullptr;

    module->descriptor_ = static_cast<const ModuleDescriptor *>(librarySymbol(module->library_, MODULE_DESCRIPTOR_SYMBOL));
    const ModuleDescriptor *descriptor = module->descriptor_;
    if (!descriptor) {
        error = path + ": no module descriptor " MODULE_DESCRIPTOR_SYMBOL;
        return nullptr;
    }
    if (descriptor->sysSync != MOD_SYSSYNC) {
        error = path + ": descriptor sysSync is " + hex(descriptor->sysSync) + ", expected " + hex(MOD_SYSSYNC);
        return nullptr;
    }
    if (descriptor->sysVersion != MOD_SYSVER) {
        error = path + ": descriptor sysVersion is " + std::to_string(descriptor->sysVersion) + ", expected " +
                std::to_string(MOD_SYSVER);
        return nullptr;
    }
    if (descriptor->sysMachine != MOD_MACHINE) {
        error = path + ": descriptor sysMachine is " + hex(descriptor->sysMachine) + ", expected " + hex(MOD_MACHINE);
        return nullptr;
    }
    if (!descriptor->serverDefs) {
        error = path + ": descriptor has no server table";
        return nullptr;
    }
    if (descriptor->startup) {
        module->handle_ = descriptor->startup();
        if (!module->handle_) {
            error = path + ": module startup failed";
            return nullptr;
        }
    }
    // Set before the table is read, and also when there is no startup, so that a malformed table
    // still gets the module shut down.
    module->started_ = true;
    std::string tableError;
    if (!readServers(descriptor->serverDefs, module->servers_, tableError)) {
        error = path + ": " + tableError;
        return nullptr;
    }
    return module;
}

ModuleLibrary::~ModuleLibrary()
{
    // Shutdown goes first, as its code lies in the library about to be closed; started_ also
    // implies that descriptor_ is set.
    if (started_ && descriptor_->shutdown) descriptor_->shutdown(handle_);
    if (library_) closeLibrary(library_);
}

const ServerInfo *ModuleLibrary::server(std::string_view name) const
{
    // Where servers share a name, the first in the table is found.
    for (const ServerInfo &info : servers_)
        if (info.name == name) return &info;
    return nullptr;
}

void *ModuleLibrary::symbol(const char *name) const
{
    return librarySymbol(library_, name);
}

}  // namespace modeller
