#include "vert_color_map_choice.h"

#include "module/memory.h"

namespace tessivane {

namespace {

// Constant-initialised: the module runs no code at load time.
VertColorMapChoice stored = {nullptr, 0, 0};

// The name is the module's own block, handed out read-only.
void releaseName(const char *name)
{
    heapRelease(const_cast<char *>(name));
}

}  // namespace

const VertColorMapChoice &vertColorMapChoice()
{
    return stored;
}

bool replaceVertColorMapChoice(const char *mapName, LWID mapType, int32_t dimension)
{
    // copy first: a failed copy must leave the earlier choice whole
    char *copy = heapCopyText(mapName);
    if (!copy) return false;

    // replace all three, then let go of the old name
    const char *old = stored.mapName;
    stored = {copy, mapType, dimension};
    releaseName(old);
    return true;
}

void forgetVertColorMapChoice()
{
    releaseName(stored.mapName);
    stored = {nullptr, 0, 0};
}

}  // namespace tessivane
