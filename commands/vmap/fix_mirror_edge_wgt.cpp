// FixMirrorEdgeWgt: after a mirror the per-polygon values of the "Edge Weight" map sit one corner
// off. On every selected face, patch and subdivision polygon that carries such values, each corner
// takes the value its next corner held, and the last corner the first one's.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/meshedit.h"
#include "module/build_gates.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/service_fetch.h"

namespace tessivane {

namespace {

constexpr const char *kEdgeWeight = "Edge Weight";
constexpr int kMaxCorners = 1024;

// One run: the edit the callbacks work through, the values of the polygon in hand, and the
// number of polygons rewritten.
struct EdgeWeightFix {
    const MeshEditOp *op;
    float values[kMaxCorners];
    int32_t changed;
};

bool carriesEdgeWeights(LWID type)
{
    return type == FACE || type == PTCH || type == SUBD;
}

// All of a polygon's values are read before the first is written back, so none is read after
// it was overwritten. A polygon past the buffer, or without corners, is left alone.
void rotatePolygonWeights(EdgeWeightFix *fix, LWPolID polygon, const LWPntID *corners, int cornerCount)
{
    if (!corners || cornerCount < 1 || cornerCount > kMaxCorners) return;
    const MeshEditOp *op = fix->op;
    int last = cornerCount - 1;
    for (int j = 0; j < cornerCount; ++j) fix->values[j] = 0.0f;
    bool found = false;
    for (int i = 1; i < cornerCount; ++i)
        if (op->pointVPGet(op->state, corners[i], polygon, &fix->values[i - 1])) found = true;
    if (op->pointVPGet(op->state, corners[0], polygon, &fix->values[last])) found = true;
    if (!found) return;

    // every corner gets a value, 0 where its successor had none
    for (int j = 0; j < cornerCount; ++j)
        op->pntVPMap(op->state, corners[j], polygon, WGHT, kEdgeWeight, 1, &fix->values[j]);
    ++fix->changed;
}

// Plain scan: every polygon of the foreground layers, the selection tested here.
EDError fixPlain(void *data, const EDPolygonInfo *info)
{
    auto *fix = static_cast<EdgeWeightFix *>(data);
    if ((info->flags & EDDF_SELECT) && carriesEdgeWeights(info->type))
        rotatePolygonWeights(fix, info->pol, info->points, info->numPnts);
    return EDERR_NONE;
}

// Fast scan: the selected polygons only; type and corners asked of the edit.
EDError fixFast(void *data, LWPolID pol)
{
    auto *fix = static_cast<EdgeWeightFix *>(data);
    const MeshEditOp *op = fix->op;
    if (!carriesEdgeWeights(op->polyType(op->state, pol))) return EDERR_NONE;
    const LWPntID *corners = nullptr;
    int count = op->polyPoints(op->state, pol, &corners);
    rotatePolygonWeights(fix, pol, corners, count);
    return EDERR_NONE;
}

bool hasEdgeWeightMap(const LWObjectFuncs *objects)
{
    int count = objects->numVMaps(WGHT);
    for (int i = 0; i < count; ++i) {
        const char *name = objects->vmapName(WGHT, i);
        if (name && std::strcmp(name, kEdgeWeight) == 0) return true;
    }
    return false;
}

}  // namespace

int activateFixMirrorEdgeWgt(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    const LWObjectFuncs *objects = fetchObjectFuncs(global);
    if (!objects) return 2;

    // preconditions: a weight map of exactly that name
    if (!hasEdgeWeightMap(objects)) {
        messages->warning("Not found Edge Weight", nullptr);
        return 0;
    }

    // edit
    EdgeWeightFix fix{};
    fix.op = static_cast<LWModCommand *>(local)->editBegin(0, 0, 2);
    if (!fix.op) return 2;
    const MeshEditOp *op = fix.op;
    op->pointVSet(op->state, nullptr, WGHT, kEdgeWeight);

    // scan and change
    uintptr_t productInfo = reinterpret_cast<uintptr_t>(global(LWPRODUCTINFO_GLOBAL, 0));
    if (tagCopyUsesFastScan(productInfo)) op->fastPolyScan(op->state, fixFast, &fix, OPLYR_FG, 1);
    else op->polyScan(op->state, fixPlain, &fix, OPLYR_FG);

    // message, then done: kept only when a polygon was rewritten
    if (fix.changed > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "Changed %d poly", static_cast<int>(fix.changed));
        messages->info(text, kEdgeWeight);
        op->done(op->state, EDERR_NONE, 0);
    } else {
        messages->info("Not assigned", kEdgeWeight);
        op->done(op->state, EDERR_USERABORT, 0);
    }
    return 0;
}

}  // namespace tessivane
