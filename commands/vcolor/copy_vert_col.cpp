// Copy_VertCol: copies the stored colour map's value of the last selected point or polygon to the
// other selected ones, in the host's selection mode. In polygon mode the value of the source's
// first corner on the source is written on every corner of every other polygon, per polygon.
#include "host/meshedit.h"
#include "host/services.h"
#include "module/arena.h"
#include "module/build_gates.h"
#include "module/commands.h"
#include "module/element_list.h"
#include "module/element_scan.h"
#include "module/service_fetch.h"
#include "vert_color_map_choice.h"

namespace tessivane {

namespace {

// What differs between the two roads: how elements are counted, scanned, read and written.

int countSelected(const MeshEditOp *edit, ElementList<LWPntID> *)
{
    return edit->pointCount(edit->state, OPLYR_FG, EDCOUNT_SELECT);
}

int countSelected(const MeshEditOp *edit, ElementList<LWPolID> *)
{
    return edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_SELECT);
}

void scanSelected(const MeshEditOp *edit, ElementList<LWPntID> *points, bool fast)
{
    if (fast) edit->fastPointScan(edit->state, collectDelivered, points, OPLYR_FG, 1);
    else edit->pointScan(edit->state, collectSelected, points, OPLYR_FG);
}

void scanSelected(const MeshEditOp *edit, ElementList<LWPolID> *polygons, bool fast)
{
    if (fast) edit->fastPolyScan(edit->state, collectDelivered, polygons, OPLYR_FG, 1);
    else edit->polyScan(edit->state, collectSelected, polygons, OPLYR_FG);
}

bool readSource(const MeshEditOp *edit, LWPntID source, float *value)
{
    return edit->pointVGet(edit->state, source, value) != 0;
}

// The first corner's value on the source itself, else that point's own value. A polygon without
// corners has no value to give.
bool readSource(const MeshEditOp *edit, LWPolID source, float *value)
{
    const EDPolygonInfo *info = edit->polyInfo(edit->state, source);
    if (!info || info->numPnts < 1) return false;
    return edit->pointVEval(edit->state, info->points[0], source, value) != 0;
}

const char *sourceWithoutValue(LWPntID)
{
    return "Last Point havent VCOL";
}

const char *sourceWithoutValue(LWPolID)
{
    return "Last Pol/1stPnt havent VCOL";
}

void writeTarget(const MeshEditOp *edit, LWPntID target, const VertColorMapChoice &map, const float *value)
{
    edit->pntVMap(edit->state, target, map.mapType, map.mapName, map.dimension, value);
}

// Every corner gets the value on this polygon, points shared with the source included.
void writeTarget(const MeshEditOp *edit, LWPolID target, const VertColorMapChoice &map, const float *value)
{
    const EDPolygonInfo *info = edit->polyInfo(edit->state, target);
    if (!info) return;
    for (int corner = 0; corner < info->numPnts; ++corner)
        edit->pntVPMap(edit->state, info->points[corner], target, map.mapType, map.mapName, map.dimension, value);
}

// One road, for points or for polygons: count, list, scan, source, targets, done, message.
template <class Handle>
void copyColour(const MeshEditOp *edit, const LWMessageFuncs *messages, const VertColorMapChoice &map, bool fast)
{
    // a source and at least one target
    ElementList<Handle> elements{nullptr, 0, 0, false};
    int selected = countSelected(edit, &elements);
    if (selected <= 1) {
        messages->warning("need 2 or more", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return;
    }

    // room for the host's count of selected elements
    Arena arena;
    elements.ids = arena.allocate<Handle>(static_cast<size_t>(selected));
    elements.capacity = selected;
    if (!elements.ids) {
        messages->error("err", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return;
    }

    // scan
    scanSelected(edit, &elements, fast);

    // a scan that delivered more than the count lost the source (the last delivered was not
    // stored), one that delivered nothing has none: leave the mesh as it was
    if (elements.overflow || elements.count < 1) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        return;
    }

    // source: the last delivered, read once
    int32_t targets = elements.count - 1;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (readSource(edit, elements.ids[targets], value)) {
        // changes: the same value, with the map's dimension, to every other element
        for (int32_t i = 0; i < targets; ++i) writeTarget(edit, elements.ids[i], map, value);
    } else {
        messages->warning(sourceWithoutValue(elements.ids[targets]), nullptr);
    }

    // done, kept even when the source had nothing to give; then the map's name; the arena
    // releases the list
    edit->done(edit->state, EDERR_NONE, 1);
    messages->info(map.mapName, nullptr);
}

}  // namespace

int activateCopyVertCol(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    if (!fetchObjectFuncs(global)) return 2;
    const LWStateQueryFuncs *query = fetchStateQuery(global);
    if (!query) return 2;

    // preconditions: points or polygons, then a chosen map
    int mode = query->mode(0);
    if (mode > LWM_MODE_POLYGON) {
        messages->info("need Pnt or Pol mode.", nullptr);
        return 0;
    }
    if (!vertColorMapChoice().mapName) {
        messages->warning("need VertColorMap Select.", nullptr);
        return 0;
    }
    VertColorMapChoice map = vertColorMapChoice();

    // edit, with the map selected for the source's read
    auto *command = static_cast<LWModCommand *>(local);
    MeshEditOp *edit = command->editBegin(0, 0, 2);
    if (!edit) return 2;
    edit->pointVSet(edit->state, nullptr, map.mapType, map.mapName);

    // scan and changes along the mode's road
    bool fast = usesFastScan(fetchHostBuild(global));
    if (mode == LWM_MODE_POINT) copyColour<LWPntID>(edit, messages, map, fast);
    else copyColour<LWPolID>(edit, messages, map, fast);
    return 0;
}

}  // namespace tessivane
