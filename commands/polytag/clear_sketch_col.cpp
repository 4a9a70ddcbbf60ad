// Clear_SketchCol: removes the sketch colour (the COLR tag) from the selected polygons. It shows
// no message in any case; its outcome is the edited mesh and the result code.
#include "host/meshedit.h"
#include "module/build_gates.h"
#include "module/codes.h"
#include "module/commands.h"
#include "host/services.h"

namespace tessivane {

namespace {

void removeSketchColour(const MeshEditOp *edit, LWPolID pol)
{
    if (edit->polyTag(edit->state, pol, COLR)) edit->polTag(edit->state, pol, COLR, nullptr);
}

// Plain scan: every polygon of the foreground layers, the selection tested here.
EDError clearPlain(void *data, const EDPolygonInfo *info)
{
    if (info->flags & EDDF_SELECT) removeSketchColour(static_cast<const MeshEditOp *>(data), info->pol);
    return EDERR_NONE;
}

// Fast scan: the selected polygons only.
EDError clearFast(void *data, LWPolID pol)
{
    removeSketchColour(static_cast<const MeshEditOp *>(data), pol);
    return EDERR_NONE;
}

}  // namespace

int activateClearSketchCol(int, GlobalFunc global, void *local, void *)
{
    // edit
    auto *begin = reinterpret_cast<MeshEditBegin *>(local);
    MeshEditOp *edit = begin(0, 0, 1);
    if (!edit) return 3;

    // scan and change
    uint32_t build = hostBuildOf(reinterpret_cast<uintptr_t>(global(LWPRODUCTINFO_GLOBAL, 0)));
    if (clearingUsesFastScan(build)) edit->fastPolyScan(edit->state, clearFast, edit, OPLYR_FG, 1);
    else edit->polyScan(edit->state, clearPlain, edit, OPLYR_FG);

    // done: kept even when nothing was removed
    edit->done(edit->state, EDERR_NONE, 1);
    return 0;
}

}  // namespace tessivane
