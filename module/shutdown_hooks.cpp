#include "shutdown_hooks.h"

#include <cstddef>

namespace tessivane {

namespace {

// as many as the commands could ever keep; constant-initialised
constexpr size_t kMaxHooks = 8;
ShutdownHook hooks[kMaxHooks] = {};
size_t hookCount = 0;

}  // namespace

bool registerShutdownHook(ShutdownHook hook)
{
    for (size_t i = 0; i < hookCount; ++i)
        if (hooks[i] == hook) return true;
    if (hookCount == kMaxHooks) return false;
    hooks[hookCount++] = hook;
    return true;
}

void runShutdownHooks()
{
    while (hookCount > 0)
        hooks[--hookCount]();
}

}  // namespace tessivane
