// Clear_APSL: erases the values of the "APS.Level" map from the selected polygons.
#include "erase_vmap.h"
#include "module/codes.h"
#include "module/commands.h"

namespace tessivane {

int activateClearApsl(int, GlobalFunc global, void *local, void *)
{
    VMapEraseJob job{nullptr, "APS.Level", "APSL", APSL, 1, 0};
    return eraseVMap(global, reinterpret_cast<MeshEditBegin *>(local), &job);
}

}  // namespace tessivane
