// The module's one export: the descriptor through which the host starts the module and finds its
// commands.
#include "host/module.h"
#include "servers.h"
#include "shutdown_hooks.h"

#ifdef _WIN32
#define TESSIVANE_EXPORT __declspec(dllexport)
#else
#define TESSIVANE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Called once by the host after loading; the handle comes back to shutdown.
void *startup()
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(4));
}

// Called once by the host before unloading. What the commands keep between activations owns
// memory; without this every unload would leak it.
void shutdown(void *)
{
    tessivane::runShutdownHooks();
}

}  // namespace

extern "C" TESSIVANE_EXPORT const ModuleDescriptor _mod_descrip = {
    MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, startup, shutdown, tessivane::serverTable,
};
