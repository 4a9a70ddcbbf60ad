// The MeshEditOp table the module calls: each entry journals its call and hands it to the open
// edit, so the edit itself is plain member functions.
#include <cstdio>
#include <string>

#include "modeller/edit/mesh_edit.h"
#include "modeller/hosting/allocation_guard.h"
#include "modeller/hosting/host.h"

namespace modeller {

namespace {

std::string handleText(const Scene &scene, LWPntID pnt)
{
    PointIndex index = scene.pointIndex(pnt);
    return index == kNone ? "pnt ?" : "pnt " + std::to_string(index);
}

std::string handleText(const Scene &scene, LWPolID pol)
{
    PolygonIndex index = scene.polygonIndex(pol);
    return index == kNone ? "pol ?" : "pol " + std::to_string(index);
}

std::string valuesText(const float *values, int dim)
{
    if (!values) return "null";
    std::string text = "(";
    for (int i = 0; i < dim; ++i) {
        if (i) text += ' ';
        char number[32];
        std::snprintf(number, sizeof number, "%g", values[i]);
        text += number;
    }
    return text + ")";
}

// Every operation of the table journals itself and refuses to work on a closed edit. The detail
// is only formatted when the host keeps a journal, since these calls run once per element.
template <class Detail> MeshEdit *openEdit(EDStateRef state, const char *call, Detail detail)
{
    MeshEdit *edit = MeshEdit::from(state);
    Host *host = Host::current();
    bool open = edit && edit->isOpen();
    if (host && host->journaling) host->record(call, open ? detail() : detail() + " [edit closed]");
    return open ? edit : nullptr;
}

Scene &scene()
{
    return Host::current()->scene;
}

void opDone(EDStateRef state, EDError error, int selm)
{
    MeshEdit *edit = openEdit(state, "done", [&] { return std::to_string(error) + ", " + std::to_string(selm); });
    if (edit) edit->finish(error);
}

int opPointCount(EDStateRef state, int layer, int mode)
{
    MeshEdit *edit = openEdit(state, "pointCount", [&] { return std::to_string(layer) + ", " + std::to_string(mode); });
    return edit ? edit->countPoints(mode == EDCOUNT_SELECT) : 0;
}

int opPolyCount(EDStateRef state, int layer, int mode)
{
    MeshEdit *edit = openEdit(state, "polyCount", [&] { return std::to_string(layer) + ", " + std::to_string(mode); });
    return edit ? edit->countPolygons(mode == EDCOUNT_SELECT) : 0;
}

// A callback that returns non-zero ends its scan there; the journal notes the stop and its code.
EDError scanEnded(EDError result)
{
    Host *host = Host::current();
    if (result != EDERR_NONE && host && host->journaling) host->record("scanStopped", std::to_string(result));
    return result;
}

EDError opPointScan(EDStateRef state, EDPointScanFunc *callback, void *data, int layer)
{
    MeshEdit *edit = openEdit(state, "pointScan", [&] { return std::to_string(layer); });
    return edit ? scanEnded(edit->scanPoints(callback, data)) : EDERR_BADARGS;
}

EDError opPolyScan(EDStateRef state, EDPolyScanFunc *callback, void *data, int layer)
{
    MeshEdit *edit = openEdit(state, "polyScan", [&] { return std::to_string(layer); });
    return edit ? scanEnded(edit->scanPolygons(callback, data)) : EDERR_BADARGS;
}

EDError opFastPointScan(EDStateRef state, EDFastPointScanFunc *callback, void *data, int layer, int selectedOnly)
{
    MeshEdit *edit =
        openEdit(state, "fastPointScan", [&] { return std::to_string(layer) + ", " + std::to_string(selectedOnly); });
    return edit ? scanEnded(edit->fastScanPoints(callback, data, selectedOnly != 0)) : EDERR_BADARGS;
}

EDError opFastPolyScan(EDStateRef state, EDFastPolyScanFunc *callback, void *data, int layer, int selectedOnly)
{
    MeshEdit *edit =
        openEdit(state, "fastPolyScan", [&] { return std::to_string(layer) + ", " + std::to_string(selectedOnly); });
    return edit ? scanEnded(edit->fastScanPolygons(callback, data, selectedOnly != 0)) : EDERR_BADARGS;
}

EDPointInfo *opPointInfo(EDStateRef state, LWPntID pnt)
{
    MeshEdit *edit = openEdit(state, "pointInfo", [&] { return handleText(scene(), pnt); });
    return edit ? edit->pointInfo(pnt) : nullptr;
}

EDPolygonInfo *opPolyInfo(EDStateRef state, LWPolID pol)
{
    MeshEdit *edit = openEdit(state, "polyInfo", [&] { return handleText(scene(), pol); });
    return edit ? edit->polygonInfo(pol) : nullptr;
}

LWID opPolyType(EDStateRef state, LWPolID pol)
{
    MeshEdit *edit = openEdit(state, "polyType", [&] { return handleText(scene(), pol); });
    return edit ? edit->polygonType(pol) : 0;
}

int opPolyPoints(EDStateRef state, LWPolID pol, const LWPntID **points)
{
    MeshEdit *edit = openEdit(state, "polyPoints", [&] { return handleText(scene(), pol); });
    if (!edit) {
        if (points) *points = nullptr;
        return 0;
    }
    return edit->polygonPoints(pol, points);
}

const char *opPolyTag(EDStateRef state, LWPolID pol, LWID tag)
{
    MeshEdit *edit = openEdit(state, "polyTag", [&] { return handleText(scene(), pol) + ", " + lwidText(tag); });
    return edit ? edit->polygonTag(pol, tag) : nullptr;
}

EDError opPolTag(EDStateRef state, LWPolID pol, LWID tag, const char *text)
{
    MeshEdit *edit = openEdit(state, "polTag",
                              [&] { return handleText(scene(), pol) + ", " + lwidText(tag) + ", " + quoted(text); });
    return edit ? edit->setPolygonTag(pol, tag, text) : EDERR_BADARGS;
}

EDError opPolSurf(EDStateRef state, LWPolID pol, const char *surface)
{
    MeshEdit *edit = openEdit(state, "polSurf", [&] { return handleText(scene(), pol) + ", " + quoted(surface); });
    return edit ? edit->setPolygonTag(pol, lwid("SURF"), surface) : EDERR_BADARGS;
}

void *opPointVSet(EDStateRef state, void *, LWID type, const char *name)
{
    MeshEdit *edit = openEdit(state, "pointVSet", [&] { return lwidText(type) + ", " + quoted(name); });
    return edit ? edit->selectVMap(type, name) : nullptr;
}

int opPointVGet(EDStateRef state, LWPntID pnt, float *values)
{
    MeshEdit *edit = openEdit(state, "pointVGet", [&] { return handleText(scene(), pnt); });
    return edit ? edit->readPointValue(pnt, values) : 0;
}

int opPointVPGet(EDStateRef state, LWPntID pnt, LWPolID pol, float *values)
{
    MeshEdit *edit =
        openEdit(state, "pointVPGet", [&] { return handleText(scene(), pnt) + ", " + handleText(scene(), pol); });
    return edit ? edit->readCornerValue(pnt, pol, values) : 0;
}

int opPointVEval(EDStateRef state, LWPntID pnt, LWPolID pol, float *values)
{
    MeshEdit *edit =
        openEdit(state, "pointVEval", [&] { return handleText(scene(), pnt) + ", " + handleText(scene(), pol); });
    return edit ? edit->evaluate(pnt, pol, values) : 0;
}

EDError opPntVMap(EDStateRef state, LWPntID pnt, LWID type, const char *name, int dim, const float *values)
{
    MeshEdit *edit = openEdit(state, "pntVMap", [&] {
        return handleText(scene(), pnt) + ", " + lwidText(type) + ", " + quoted(name) + ", " + std::to_string(dim) +
               ", " + valuesText(values, dim);
    });
    return edit ? edit->writePointValue(pnt, type, name, dim, values) : EDERR_BADARGS;
}

EDError opPntVPMap(EDStateRef state, LWPntID pnt, LWPolID pol, LWID type, const char *name, int dim,
                   const float *values)
{
    MeshEdit *edit = openEdit(state, "pntVPMap", [&] {
        return handleText(scene(), pnt) + ", " + handleText(scene(), pol) + ", " + lwidText(type) + ", " +
               quoted(name) + ", " + std::to_string(dim) + ", " + valuesText(values, dim);
    });
    return edit ? edit->writeCornerValue(pnt, pol, type, name, dim, values) : EDERR_BADARGS;
}

}  // namespace

MeshEditOp meshEditTable(EDStateRef state)
{
    constexpr EDError kNoMemory = EDERR_NOMEMORY;
    return MeshEditOp{state,
                      guarded<opDone>,
                      guarded<opPointCount>,
                      guarded<opPolyCount>,
                      guarded<opPointScan, kNoMemory>,
                      guarded<opPolyScan, kNoMemory>,
                      guarded<opFastPointScan, kNoMemory>,
                      guarded<opFastPolyScan, kNoMemory>,
                      guarded<opPointInfo>,
                      guarded<opPolyInfo>,
                      guarded<opPolyType>,
                      guarded<opPolyPoints>,
                      guarded<opPolyTag>,
                      guarded<opPolTag, kNoMemory>,
                      guarded<opPolSurf, kNoMemory>,
                      guarded<opPointVSet>,
                      guarded<opPointVGet>,
                      guarded<opPointVPGet>,
                      guarded<opPointVEval>,
                      guarded<opPntVMap, kNoMemory>,
                      guarded<opPntVPMap, kNoMemory>};
}

}  // namespace modeller
