// The MeshEditOp table the module calls: each entry journals its call and hands it to the open
// edit, so the edit itself is plain member functions. The host's test switches that skew counts
// are applied here, on the way out.
#include <algorithm>
#include <cstdio>
#include <string>

#include "modeller/hosting/allocation_guard.h"
#include "modeller/hosting/host.h"
#include "modeller/hosting/hosted_edit.h"

namespace modeller {

namespace {

std::string handleText(const Scene &scene, LWPntID pnt)
{
    // Handles are opaque, so the journal names a point by its scene index: index 7 reads "pnt 7",
    // and a handle the scene doesn't know reads "pnt ?".
    PointIndex index = scene.pointIndex(pnt);
    return index == kNoPoint ? "pnt ?" : "pnt " + std::to_string(indexValue(index));
}

std::string handleText(const Scene &scene, LWPolID pol)
{
    PolygonIndex index = scene.polygonIndex(pol);
    return index == kNoPolygon ? "pol ?" : "pol " + std::to_string(indexValue(index));
}

std::string valuesText(const float *values, int dim)
{
    // Values 0.5 and 1 with dim 2 give "(0.5 1)"; a dim of 0 gives "()", and a null array gives
    // "null" whatever dim says.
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
template <class Detail> HostedEdit *openEdit(EDStateRef state, const char *call, Detail detail)
{
    // The state is the address of the HostedEdit itself, put there by its constructor, so the cast
    // just undoes that one.
    HostedEdit *hosted = reinterpret_cast<HostedEdit *>(state);
    Host *host = Host::current();
    // A finished edit is still read here to learn that it is closed, so its HostedEdit must
    // outlive the finish. The host keeps it until the next edit begins or the command ends.
    bool open = hosted && hosted->edit.isOpen();
    // The detail is built for closed edits too, so a caller's lambda must not reach through the
    // edit; the ones below use their arguments and scene().
    if (host && host->journaling) host->record(call, open ? detail() : detail() + " [edit closed]");
    return open ? hosted : nullptr;
}

Scene &scene()
{
    // Taken from the current host and not from the edit, because the journal text is also needed
    // when the state is null or closed. Needs a current host, which openEdit() has checked before
    // it calls a detail.
    return Host::current()->scene;
}

void opDone(EDStateRef state, EDError error, int selm)
{
    HostedEdit *hosted = openEdit(state, "done", [&] { return std::to_string(error) + ", " + std::to_string(selm); });
    // selm goes no further than the journal. A second call on the same finished edit is journaled
    // as closed and does nothing else.
    if (hosted) hosted->edit.finish(error, hosted->host.listChangedElements, hosted->host.changes);
}

int opPointCount(EDStateRef state, int layer, int mode)
{
    // The layer is journaled but plays no part in the count; the mode matters just for whether it
    // equals EDCOUNT_SELECT.
    HostedEdit *hosted =
        openEdit(state, "pointCount", [&] { return std::to_string(layer) + ", " + std::to_string(mode); });
    if (!hosted) return 0;
    const HostFaults &faults = hosted->host.faults;
    const bool selectedOnly = mode == EDCOUNT_SELECT;
    const int skew = selectedOnly ? faults.selectedCountSkew : faults.pointCountSkew;
    // The skew may be negative, so the sum is held at zero: 5 selected points with a skew of -7
    // report 0, with a skew of 2 they report 7.
    return std::max(0, hosted->edit.countPoints(selectedOnly) + skew);
}

int opPolyCount(EDStateRef state, int layer, int mode)
{
    HostedEdit *hosted =
        openEdit(state, "polyCount", [&] { return std::to_string(layer) + ", " + std::to_string(mode); });
    if (!hosted) return 0;
    const bool selectedOnly = mode == EDCOUNT_SELECT;
    const int count = hosted->edit.countPolygons(selectedOnly);
    // The count of all polygons goes out as it is. The skew for selected elements is shared with
    // opPointCount(), so one setting shifts both selected counts.
    return selectedOnly ? std::max(0, count + hosted->host.faults.selectedCountSkew) : count;
}

// A callback that returns non-zero ends its scan there; the journal notes the stop and its code.
EDError scanEnded(EDError result)
{
    Host *host = Host::current();
    // The code is passed on unchanged, so the module sees what its own callback returned. A result
    // of EDERR_NONE adds no journal entry.
    if (result != EDERR_NONE && host && host->journaling) host->record("scanStopped", std::to_string(result));
    return result;
}

EDError opPointScan(EDStateRef state, EDPointScanFunc *callback, void *data, int layer)
{
    HostedEdit *hosted = openEdit(state, "pointScan", [&] { return std::to_string(layer); });
    // A closed edit returns its error directly and not through scanEnded(), so the journal shows
    // no "scanStopped" for a scan that did not start.
    return hosted ? scanEnded(hosted->edit.scanPoints(callback, data)) : EDERR_BADARGS;
}

EDError opPolyScan(EDStateRef state, EDPolyScanFunc *callback, void *data, int layer)
{
    HostedEdit *hosted = openEdit(state, "polyScan", [&] { return std::to_string(layer); });
    // As with points, the callback and its data go straight to the edit, and the layer is
    // journaled without narrowing the scan.
    return hosted ? scanEnded(hosted->edit.scanPolygons(callback, data)) : EDERR_BADARGS;
}

EDError opFastPointScan(EDStateRef state, EDFastPointScanFunc *callback, void *data, int layer, int selectedOnly)
{
    HostedEdit *hosted =
        openEdit(state, "fastPointScan", [&] { return std::to_string(layer) + ", " + std::to_string(selectedOnly); });
    // Any non-zero selectedOnly limits the scan to selected points; the journal keeps the number
    // the module passed.
    return hosted ? scanEnded(hosted->edit.fastScanPoints(callback, data, selectedOnly != 0)) : EDERR_BADARGS;
}

EDError opFastPolyScan(EDStateRef state, EDFastPolyScanFunc *callback, void *data, int layer, int selectedOnly)
{
    HostedEdit *hosted =
        openEdit(state, "fastPolyScan", [&] { return std::to_string(layer) + ", " + std::to_string(selectedOnly); });
    // The same flag rule as the fast point scan, applied to polygons.
    return hosted ? scanEnded(hosted->edit.fastScanPolygons(callback, data, selectedOnly != 0)) : EDERR_BADARGS;
}

EDPointInfo *opPointInfo(EDStateRef state, LWPntID pnt)
{
    HostedEdit *hosted = openEdit(state, "pointInfo", [&] { return handleText(scene(), pnt); });
    // Null stands for a closed edit, so a module that keeps using its table after done gets no
    // info record.
    return hosted ? hosted->edit.pointInfo(pnt) : nullptr;
}

EDPolygonInfo *opPolyInfo(EDStateRef state, LWPolID pol)
{
    HostedEdit *hosted = openEdit(state, "polyInfo", [&] { return handleText(scene(), pol); });
    return hosted ? hosted->edit.polygonInfo(pol) : nullptr;
}

LWID opPolyType(EDStateRef state, LWPolID pol)
{
    HostedEdit *hosted = openEdit(state, "polyType", [&] { return handleText(scene(), pol); });
    // A zero type stands for a closed edit.
    return hosted ? hosted->edit.polygonType(pol) : 0;
}

int opPolyPoints(EDStateRef state, LWPolID pol, const LWPntID **points)
{
    HostedEdit *hosted = openEdit(state, "polyPoints", [&] { return handleText(scene(), pol); });
    if (!hosted) {
        // The out pointer is cleared along with the zero count, so a caller that looks at it first
        // does not read an uninitialised one. A null points is tolerated on this path.
        if (points) *points = nullptr;
        return 0;
    }
    return hosted->edit.polygonPoints(pol, points);
}

const char *opPolyTag(EDStateRef state, LWPolID pol, LWID tag)
{
    HostedEdit *hosted = openEdit(state, "polyTag", [&] { return handleText(scene(), pol) + ", " + lwidText(tag); });
    // On a closed edit the result is null, not an empty string.
    return hosted ? hosted->edit.polygonTag(pol, tag) : nullptr;
}

EDError opPolTag(EDStateRef state, LWPolID pol, LWID tag, const char *text)
{
    // quoted() writes a null text as null without quotes, which keeps it apart from an empty text
    // in the journal.
    HostedEdit *hosted = openEdit(
        state, "polTag", [&] { return handleText(scene(), pol) + ", " + lwidText(tag) + ", " + quoted(text); });
    return hosted ? hosted->edit.setPolygonTag(pol, tag, text) : EDERR_BADARGS;
}

EDError opPolSurf(EDStateRef state, LWPolID pol, const char *surface)
{
    HostedEdit *hosted = openEdit(state, "polSurf", [&] { return handleText(scene(), pol) + ", " + quoted(surface); });
    // A surface is the polygon's "SURF" tag, so this shares setPolygonTag() with opPolTag(). The
    // journal still shows which of the two calls the module made.
    return hosted ? hosted->edit.setPolygonTag(pol, lwid("SURF"), surface) : EDERR_BADARGS;
}

void *opPointVSet(EDStateRef state, void *, LWID type, const char *name)
{
    HostedEdit *hosted = openEdit(state, "pointVSet", [&] { return lwidText(type) + ", " + quoted(name); });
    // The three read calls below carry no map type or name, so the map has to be selected here
    // before they are used. The unnamed pointer argument is ignored.
    return hosted ? hosted->edit.selectVMap(type, name) : nullptr;
}

int opPointVGet(EDStateRef state, LWPntID pnt, float *values)
{
    HostedEdit *hosted = openEdit(state, "pointVGet", [&] { return handleText(scene(), pnt); });
    // On a closed edit the result is 0 and values is left as the caller had it.
    return hosted ? hosted->edit.readPointValue(pnt, values) : 0;
}

int opPointVPGet(EDStateRef state, LWPntID pnt, LWPolID pol, float *values)
{
    HostedEdit *hosted =
        openEdit(state, "pointVPGet", [&] { return handleText(scene(), pnt) + ", " + handleText(scene(), pol); });
    // A corner is a point taken together with one polygon, so both handles are needed and both are
    // journaled.
    return hosted ? hosted->edit.readCornerValue(pnt, pol, values) : 0;
}

int opPointVEval(EDStateRef state, LWPntID pnt, LWPolID pol, float *values)
{
    HostedEdit *hosted =
        openEdit(state, "pointVEval", [&] { return handleText(scene(), pnt) + ", " + handleText(scene(), pol); });
    // Takes the same handles as opPointVPGet() but goes to evaluate() instead of reading the
    // corner's own value.
    return hosted ? hosted->edit.evaluate(pnt, pol, values) : 0;
}

EDError opPntVMap(EDStateRef state, LWPntID pnt, LWID type, const char *name, int dim, const float *values)
{
    HostedEdit *hosted = openEdit(state, "pntVMap", [&] {
        // Formatting reads dim floats from values, so with the journal on, a non-null array must
        // hold at least that many. The map is named in the call itself and does not come from
        // opPointVSet().
        return handleText(scene(), pnt) + ", " + lwidText(type) + ", " + quoted(name) + ", " + std::to_string(dim) +
               ", " + valuesText(values, dim);
    });
    return hosted ? hosted->edit.writePointValue(pnt, type, name, dim, values) : EDERR_BADARGS;
}

EDError opPntVPMap(EDStateRef state, LWPntID pnt, LWPolID pol, LWID type, const char *name, int dim,
                   const float *values)
{
    // The polygon follows the point in the detail, which sets a corner write apart from a point
    // write with the same map and values.
    HostedEdit *hosted = openEdit(state, "pntVPMap", [&] {
        return handleText(scene(), pnt) + ", " + handleText(scene(), pol) + ", " + lwidText(type) + ", " +
               quoted(name) + ", " + std::to_string(dim) + ", " + valuesText(values, dim);
    });
    return hosted ? hosted->edit.writeCornerValue(pnt, pol, type, name, dim, values) : EDERR_BADARGS;
}

MeshEditOp meshEditTable(EDStateRef state)
{
    constexpr EDError kNoMemory = EDERR_NOMEMORY;
    // The entries are matched to the members of MeshEditOp by position, so their order must follow
    // its declaration. Operations that return an EDError give EDERR_NOMEMORY to guarded as their
    // result when memory runs out; the others rely on its default.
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

}  // namespace

// The table stores this object's own address as its state, so the object must stay where it was
// built; that is why copying is deleted. The address is just stored while the members are being
// set up, not followed.
HostedEdit::HostedEdit(Host &owner, uint32_t object, int selectMode)
    : host(owner), edit(owner.scene, object, selectMode), op(meshEditTable(reinterpret_cast<EDStateRef>(this)))
{
}

}  // namespace modeller
