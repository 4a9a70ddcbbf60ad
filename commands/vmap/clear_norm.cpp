// Clear_NORM: erases the values of a normal map, chosen by the user, from the selected polygons.
#include "erase_vmap.h"
#include "module/codes.h"
#include "module/commands.h"

namespace tessivane {

int activateClearNorm(int, GlobalFunc global, void *local, void *)
{
    VMapEraseJob job{nullptr, nullptr, "NORM", NORM, 3, 0};
    return eraseVMap(global, reinterpret_cast<MeshEditBegin *>(local), &job);
}

}  // namespace tessivane
