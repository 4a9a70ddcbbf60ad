#include "vert_color_map_choice.h"

#include <cstring>

#include "module/memory.h"

namespace tessivane {

namespace {

// Constant-initialised: the module runs no code at load time. ownedName is the block behind
// stored.mapName.
VertColorMapChoice stored = {nullptr, 0, 0};
char *ownedName = nullptr;

}  // namespace

const VertColorMapChoice &vertColorMapChoice()
{
    return stored;
}

bool replaceVertColorMapChoice(const char *mapName, LWID mapType, int32_t dimension)
{
    // copy first: a failed copy must leave the earlier choice whole
    size_t bytes = std::strlen(mapName) + 1;
    auto *copy = static_cast<char *>(heapAllocate(bytes));
    if (!copy) return false;
    std::memcpy(copy, mapName, bytes);

    // replace all three, then let go of the old name
    heapRelease(ownedName);
    ownedName = copy;
    stored = {copy, mapType, dimension};
    return true;
}

void forgetVertColorMapChoice()
{
    heapRelease(ownedName);
    ownedName = nullptr;
    stored = {nullptr, 0, 0};
}

}  // namespace tessivane
