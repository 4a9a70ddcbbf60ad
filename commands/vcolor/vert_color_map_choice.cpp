#include "vert_color_map_choice.h"

#include "module/memory.h"
#include "module/shutdown_hooks.h"

namespace tessivane {

namespace {

// Constant-initialised: the module runs no code at load time.
VertColorMapChoice stored = {nullptr, 0, 0};

// The name is the module's own block, handed out read-only.
void releaseName(const char *name)
{
    heapRelease(const_cast<char *>(name));
}

// At unload, so that the module leaves nothing behind.
void forgetVertColorMapChoice()
{
    releaseName(stored.mapName);
    stored = {nullptr, 0, 0};
}

}  // namespace

const VertColorMapChoice &vertColorMapChoice()
{
    return stored;
}

bool replaceVertColorMapChoice(const char *mapName, LWID mapType, int32_t dimension)
{
    // the release is registered and the name copied before anything is replaced: a failure must
    // leave the earlier choice whole
    if (!registerShutdownHook(forgetVertColorMapChoice)) return false;
    char *copy = heapCopyText(mapName);
    if (!copy) return false;

    // replace all three, then let go of the old name
    const char *old = stored.mapName;
    stored = {copy, mapType, dimension};
    releaseName(old);
    return true;
}

}  // namespace tessivane
