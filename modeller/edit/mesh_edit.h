// One mesh edit over the foreground layers of the current object. Every change is written to the
// scene at once and noted in an undo record of what it replaced; done with error 4 plays the
// record back, so the cost of an edit grows only with what it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/meshedit.h"
#include "modeller/edit/edit_change.h"
#include "modeller/edit/edit_record.h"
#include "modeller/scene/scene.h"

namespace modeller {

class MeshEdit {
public:
    MeshEdit(Scene &scene, uint32_t object, int selectMode);
    bool isOpen() const { return open_; }
    int selectMode() const { return selectMode_; }

    // Ends the edit: error 4 (EDERR_USERABORT) discards every change, anything else keeps them and
    // adds what they changed to `changes`, with every element when `listElements`.
    void finish(EDError error, bool listElements, std::vector<EditChange> &changes);
    // for tests, which see the undo record grow only with what the edit changes
    size_t undoSize() const { return record_.size(); }

    // the operations behind the MeshEditOp table; counts and scans go over the foreground layers
    // by layer number, elements in storage order
    int countPoints(bool selectedOnly) const;
    int countPolygons(bool selectedOnly) const;
    EDError scanPoints(EDPointScanFunc *callback, void *data);
    EDError scanPolygons(EDPolyScanFunc *callback, void *data);
    EDError fastScanPoints(EDFastPointScanFunc *callback, void *data, bool selectedOnly);
    EDError fastScanPolygons(EDFastPolyScanFunc *callback, void *data, bool selectedOnly);
    EDPointInfo *pointInfo(LWPntID pnt);
    EDPolygonInfo *polygonInfo(LWPolID pol);
    LWID polygonType(LWPolID pol) const;
    int polygonPoints(LWPolID pol, const LWPntID **points) const;
    const char *polygonTag(LWPolID pol, LWID tag);
    EDError setPolygonTag(LWPolID pol, LWID tag, const char *text);
    void *selectVMap(LWID type, const char *name);
    int readPointValue(LWPntID pnt, float *values) const;
    int readCornerValue(LWPntID pnt, LWPolID pol, float *values) const;
    int evaluate(LWPntID pnt, LWPolID pol, float *values) const;
    EDError writePointValue(LWPntID pnt, LWID type, const char *name, int dim, const float *values);
    EDError writeCornerValue(LWPntID pnt, LWPolID pol, LWID type, const char *name, int dim, const float *values);

private:
    // Calls visit(element) for each of the foreground layers' points or polygons (`elements`) in
    // the order above; a visit that returns an error ends the walk with it.
    template <class Index, class Visit> EDError walk(std::vector<Index> Layer::*elements, Visit visit) const;
    bool inEdit(PointIndex point) const;
    bool inEditPolygon(PolygonIndex polygon) const;
    PointIndex editPoint(LWPntID pnt) const;
    PolygonIndex editPolygon(LWPolID pol) const;
    // the map a write names, made when `create` and missing; lastWritten_ is then the map
    VMap *writtenMap(LWID type, const char *name, int dim, bool create);

    Scene &scene_;
    uint32_t object_;
    int selectMode_;
    bool open_ = true;
    std::vector<uint32_t> foreground_;  // layer indices in scan order
    std::vector<bool> inForeground_;    // by layer index
    const VMap *selected_ = nullptr;
    EDPointInfo pointInfo_{};
    EDPolygonInfo polygonInfo_{};
    EditRecord record_;
    // the map last written, its index and whether this edit made it (so that it keeps no old values)
    VMap *lastWritten_ = nullptr;
    uint32_t written_ = 0;
    bool writtenIsNew_ = false;
};

}  // namespace modeller
