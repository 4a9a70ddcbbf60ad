#include "erase_vmap.h"

#include "module/arena.h"
#include "module/build_gates.h"
#include "module/codes.h"
#include "module/service_fetch.h"
#include "pick_vmap_name.h"

namespace tessivane {

namespace {

// Plain scan: every polygon of the foreground layers, the selection tested here.
EDError erasePlain(void *data, const EDPolygonInfo *info)
{
    auto *job = static_cast<VMapEraseJob *>(data);
    if (info->flags & EDDF_SELECT) eraseCornerValues(job->edit, job, info->pol, info->points, info->numPnts);
    return EDERR_NONE;
}

// Fast scan: the selected polygons only.
EDError eraseFast(void *data, LWPolID pol)
{
    auto *job = static_cast<VMapEraseJob *>(data);
    const LWPntID *points = nullptr;
    int count = job->edit->polyPoints(job->edit->state, pol, &points);
    eraseCornerValues(job->edit, job, pol, points, count);
    return EDERR_NONE;
}

}  // namespace

void eraseCornerValues(const MeshEditOp *edit, VMapEraseJob *job, LWPolID polygon, const LWPntID *points,
                       int count)
{
    // the values read are not used; the buffer only has to hold the widest map
    float scratch[4];
    for (int i = 0; points && i < count; ++i) {
        LWPntID point = points[i];
        if (edit->pointVPGet(edit->state, point, polygon, scratch)) {
            edit->pntVPMap(edit->state, point, polygon, job->type, job->name, job->dim, nullptr);
            job->removed = 1;
        }
        if (edit->pointVGet(edit->state, point, scratch)) {
            edit->pntVMap(edit->state, point, job->type, job->name, job->dim, nullptr);
            job->removed = 1;
        }
    }
}

int eraseVMap(GlobalFunc global, MeshEditBegin *begin, VMapEraseJob *job)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    const LWObjectFuncs *objects = fetchObjectFuncs(global);
    if (!objects) return 2;

    // map: a normal map is chosen by the user, any other must exist under its fixed name
    Arena arena;
    if (job->type == NORM) {
        char *chosen = pickVMapName(global, objects, messages, "Erase NORM", NORM);
        if (!chosen) return 0;
        arena.adopt(chosen);
        job->name = chosen;
    } else if (objects->numVMaps(job->type) == 0) {
        messages->info("Not found entry", job->typeText);
        return 0;
    }

    // edit
    job->edit = begin(0, 0, 1);
    if (!job->edit) return 2;
    const MeshEditOp *edit = job->edit;
    if (!edit->pointVSet(edit->state, nullptr, job->type, job->name)) {
        messages->warning("Not found", job->name);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // scan
    job->removed = 0;
    if (clearingUsesFastScan(fetchHostBuild(global))) edit->fastPolyScan(edit->state, eraseFast, job, OPLYR_FG, 1);
    else edit->polyScan(edit->state, erasePlain, job, OPLYR_FG);

    // message, then done: kept only when something was removed
    if (job->removed) {
        messages->info("Eliminated", job->name);
        edit->done(edit->state, EDERR_NONE, 1);
    } else {
        messages->info("Not assigned", job->name);
        edit->done(edit->state, EDERR_USERABORT, 0);
    }
    return 0;
}

}  // namespace tessivane
