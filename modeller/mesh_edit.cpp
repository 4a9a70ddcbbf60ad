/*
 * Lets a plugin read and change one object's mesh through a C table of callbacks, where the state
 * handle is the MeshEdit itself. Each callback passes through openEdit, which journals the call
 * and turns it away once the edit is closed, and then runs the matching method. Handles become
 * scene indices only if their element belongs to this object and lies in a layer that was
 * foreground when the edit began. Writes go straight into the scene, and an undo log keeps what
 * they replaced. The done callback closes the edit and either replays that log backwards on a user
 * abort, or compares it with the scene to report the net changes.
 */
#include "mesh_edit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"

namespace modeller {

namespace {

// Names a point for the journal by its scene index, or with a question mark when the scene does
// not know the handle. It looks the handle up in the whole scene, so a point outside the edit
// still gets its number.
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

// Formats values for the journal: 1 and 0.5 with dim 2 give "(1 0.5)", a dim of 0 gives "()", and
// a null pointer, which the write calls take as a removal, gives "null".
std::string valuesText(const float *values, int dim)
{
    if (!values) return "null";
    std::string text = "(";
    for (int i = 0; i < dim; ++i) {
        if (i) text += ' ';
        // The %g format keeps six significant digits, so even a negative value with an exponent
        // fits well within 32 characters.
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
    // A state that yields no edit and an edit already finished are treated alike: the call is
    // still journaled, marked as closed, and the caller gets null.
    bool open = edit && edit->isOpen();
    if (host && host->journaling) host->record(call, open ? detail() : detail() + " [edit closed]");
    return open ? edit : nullptr;
}

// Needs a current host. The detail lambdas may call it because openEdit runs them only after
// finding a host that journals.
Scene &scene()
{
    return Host::current()->scene;
}

void opDone(EDStateRef state, EDError error, int selm)
{
    // The selm argument goes no further than the journal; only the error code decides whether the
    // changes are kept.
    MeshEdit *edit = openEdit(state, "done", [&] { return std::to_string(error) + ", " + std::to_string(selm); });
    if (edit) edit->finish(error);
}

int opPointCount(EDStateRef state, int layer, int mode)
{
    // The layer number is only journaled: the count covers the edit's foreground layers whichever
    // layer is passed. The same holds for the polygon count and the scans below.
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
    // The code is passed through unchanged, so the plugin gets back from the scan exactly what its
    // own callback returned.
    Host *host = Host::current();
    if (result != EDERR_NONE && host && host->journaling) host->record("scanStopped", std::to_string(result));
    return result;
}

EDError opPointScan(EDStateRef state, EDPointScanFunc *callback, void *data, int layer)
{
    MeshEdit *edit = openEdit(state, "pointScan", [&] { return std::to_string(layer); });
    // EDERR_BADARGS from a closed edit is returned directly and not through scanEnded, so the
    // journal does not show it as a scan that a callback stopped.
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
        // The caller's pointer is cleared as well as the count, so a refused call leaves no stale
        // corner list behind. MeshEdit::polygonPoints does the same for a polygon outside the
        // edit.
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
    // A surface is simply the SURF tag, so it shares the tag path and its undo entries.
    return edit ? edit->setPolygonTag(pol, lwid("SURF"), surface) : EDERR_BADARGS;
}

void *opPointVSet(EDStateRef state, void *, LWID type, const char *name)
{
    MeshEdit *edit = openEdit(state, "pointVSet", [&] { return lwidText(type) + ", " + quoted(name); });
    // The result doubles as a found-or-not answer. The choice is also remembered in the edit, and
    // the pointVGet, pointVPGet and pointVEval calls read from the map chosen here.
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

// The largest dimension a write with values may pass, checked in mapForWrite before a map is
// looked up or made.
constexpr int kMaxDimension = 64;

}  // namespace

// Fills the callback table and fixes which layers the edit covers.
MeshEdit::MeshEdit(Host &host, uint32_t object, int selectMode)
    : host_(host), scene_(host.scene), object_(object), selectMode_(selectMode)
{
    // The table is filled by position, so this order must match the members of MeshEditOp. The
    // state is this object's own address, so the edit has to stay where it is for as long as a
    // plugin holds the table.
    op_ = MeshEditOp{reinterpret_cast<EDStateRef>(this),
                     opDone,
                     opPointCount,
                     opPolyCount,
                     opPointScan,
                     opPolyScan,
                     opFastPointScan,
                     opFastPolyScan,
                     opPointInfo,
                     opPolyInfo,
                     opPolyType,
                     opPolyPoints,
                     opPolyTag,
                     opPolTag,
                     opPolSurf,
                     opPointVSet,
                     opPointVGet,
                     opPointVPGet,
                     opPointVEval,
                     opPntVMap,
                     opPntVPMap};
    // the host's order: foreground layers by layer number, elements in storage order
    Object &owner = scene_.object(object_);
    // The foreground is kept in two forms: the list gives counts and scans their order, and the
    // flags answer whether a given layer belongs to it without a search. With layers 0 to 3 and a
    // foreground of 2 and 0, the flags are true, false, true, false. Both are taken once, so a
    // later change of foreground does not move the edit's bounds.
    foreground_ = owner.foregroundInHostOrder();
    inForeground_.assign(owner.layers.size(), false);
    for (uint32_t layer : foreground_)
        inForeground_[layer] = true;
}

// Closes the edit. EDERR_USERABORT alone rolls the scene back; with other codes, errors included,
// the changes stay and are summarized.
void MeshEdit::finish(EDError error)
{
    // Closed first, so that further calls through the table are refused by openEdit.
    open_ = false;
    if (error != EDERR_USERABORT) {
        summarizeChanges();
        return;
    }
    Object &owner = scene_.object(object_);
    // Last change first, because an element may have several entries. A value taken from 1 to 2 to
    // 3 has entries holding 1 and then 2; going backwards restores 2 and then 1, while going
    // forwards would leave 2.
    for (auto entry = undo_.rbegin(); entry != undo_.rend(); ++entry) {
        switch (entry->kind) {
        // A tag entry uses the shared fields in its own way: point holds the polygon index, map
        // holds the tag's LWID, and old is the earlier tag value itself, not an offset into
        // undoValues_.
        case UndoEntry::Kind::Tag: scene_.setTagValue(entry->point, entry->map, entry->old); break;
        case UndoEntry::Kind::PointValue:
            // For map values, old is an offset into undoValues_, and kNone means there was no
            // value before, so undoing the write means removing it.
            if (entry->old == kNone)
                owner.vmaps[entry->map].removePointValue(entry->point);
            else
                owner.vmaps[entry->map].setPointValue(entry->point, undoValues_.data() + entry->old);
            break;
        case UndoEntry::Kind::CornerValue:
            if (entry->old == kNone)
                owner.vmaps[entry->map].removeCornerValue(entry->point, entry->polygon);
            else
                owner.vmaps[entry->map].setCornerValue(entry->point, entry->polygon, undoValues_.data() + entry->old);
            break;
        case UndoEntry::Kind::MapCreated:
            // maps made by this edit are the last ones, and are undone last-made first
            owner.vmaps.pop_back();
            break;
        }
    }
    undo_.clear();
    undoValues_.clear();
}

namespace {

// Finds the running total for one kind of tag or one map, adding an empty one at its first change,
// so the report follows the order of first changes. The reference lasts only until the next call,
// since adding an entry may move the vector.
EditChange &changeOf(std::vector<EditChange> &changes, bool isTag, LWID type, const std::string &map)
{
    for (EditChange &change : changes)
        if (change.isTag == isTag && change.type == type && change.map == map) return change;
    changes.push_back({isTag, type, map});
    return changes.back();
}

// Notes one changed map value with its values before and after (null: none).
void listElement(EditChange &change, PointIndex point, PolygonIndex polygon, const float *before, const float *now,
                 int dimension)
{
    // Appends a value to the change's shared pool and returns its offset, or kNone for no value.
    // If the pool holds 4 floats, a two-float value before and after lands at offsets 4 and 6.
    auto keep = [&](const float *values) {
        if (!values) return kNone;
        uint32_t offset = static_cast<uint32_t>(change.values.size());
        change.values.insert(change.values.end(), values, values + dimension);
        return offset;
    };
    uint32_t beforeAt = keep(before);
    change.elements.push_back({point, polygon, beforeAt, keep(now)});
}

}  // namespace

// Counts what a kept edit changed, for the host's report. The first undo entry of an element holds
// its value before the edit and the scene holds its value now; an element set back to where it was
// changed nothing.
void MeshEdit::summarizeChanges()
{
    // One pass over the log, looking at the first entry of each element only. A value that went
    // from 1 to 5 and back to 1 has two entries; the first says 1, the scene says 1, and nothing
    // is counted.
    const Object &owner = scene_.object(object_);
    // an open-addressed table of entry numbers finds each element's first entry without a node
    // per entry
    const size_t capacity = std::bit_ceil(undo_.size() * 2 + 1);
    // The capacity is a power of two, so a mask can replace the modulo, and it is more than twice
    // the number of entries, so a probe always meets an empty slot and ends. Three entries give
    // bit_ceil(7), which is 8 slots.
    std::vector<uint32_t> firstOf(capacity, kNone);
    // Tests and records in one step: an unseen element takes the slot and yields true. It must be
    // called with rising entry numbers, or the entry kept would not be the oldest and its old
    // value not the one from before the edit.
    auto isFirst = [&](uint32_t number) {
        const UndoEntry &entry = undo_[number];
        uint64_t hash = (uint64_t(entry.point) << 32 | entry.polygon) ^ (uint64_t(entry.map) * 0x9E3779B97F4A7C15ull) ^
                        uint64_t(entry.kind);
        hash = (hash ^ hash >> 31) * 0xBF58476D1CE4E5B9ull;  // spreads the key over the low bits
        hash ^= hash >> 29;
        for (size_t slot = hash & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            if (firstOf[slot] == kNone) {
                firstOf[slot] = number;
                return true;
            }
            // Equal slots do not prove equal elements, so the whole key is compared; on a mismatch
            // the probe moves on to the next slot.
            const UndoEntry &other = undo_[firstOf[slot]];
            if (other.kind == entry.kind && other.map == entry.map && other.point == entry.point &&
                other.polygon == entry.polygon)
                return false;
        }
    };
    for (uint32_t number = 0; number < undo_.size(); ++number) {
        const UndoEntry &entry = undo_[number];
        if (!isFirst(number)) continue;
        if (entry.kind == UndoEntry::Kind::Tag) {
            // Tags are dealt with before the map look-up below, because their map field is an LWID
            // and would not be a valid index into vmaps.
            uint32_t now = scene_.tagValue(entry.point, entry.map);
            if (now == entry.old) continue;
            EditChange &change = changeOf(host_.changes, true, entry.map, {});
            // Tag values use kNone for no tag. Going from some value to kNone counts as removed,
            // and ending on a value counts as set, whether it is new or replaces another.
            ++(now == kNone ? change.removed : change.set);
            // The polygon index comes from the entry's point field. The two last members are tag
            // values here, whereas listElement stores offsets into the change's value pool there.
            if (host_.listChangedElements) change.elements.push_back({kNone, entry.point, entry.old, now});
            continue;
        }
        const VMap &map = owner.vmaps[entry.map];
        if (entry.kind == UndoEntry::Kind::MapCreated) {
            // This marks the map even when no value in it survived, for instance after one was
            // written and then removed.
            changeOf(host_.changes, false, map.type, map.name).mapCreated = true;
            continue;
        }
        const float *now = entry.kind == UndoEntry::Kind::PointValue ? map.pointValue(entry.point)
                                                                     : map.cornerValue(entry.point, entry.polygon);
        const float *before = entry.old == kNone ? nullptr : undoValues_.data() + entry.old;
        // No value before and none now: it was added and taken away again within the edit.
        if (!now && !before) continue;
        // The comparison is by float value and not by bits, so a change from 0 to -0 counts as
        // none, while a NaN always counts as a change.
        if (now && before && std::equal(now, now + map.dimension, before)) continue;
        EditChange &change = changeOf(host_.changes, false, map.type, map.name);
        ++(now ? change.set : change.removed);
        if (host_.listChangedElements) {
            PolygonIndex polygon = entry.kind == UndoEntry::Kind::PointValue ? kNone : entry.polygon;
            listElement(change, entry.point, polygon, before, now, map.dimension);
        }
    }
}

// Tells whether a point belongs to this edit. The kNone test must come first, as it is no index
// into the scene; the object test must come before the layer test, as layer numbers index this
// object's flags only.
bool MeshEdit::inEdit(PointIndex point) const
{
    if (point == kNone) return false;
    const PointData &data = scene_.point(point);
    return data.object == object_ && inForeground_[data.layer];
}

bool MeshEdit::inEditPolygon(PolygonIndex polygon) const
{
    if (polygon == kNone) return false;
    const PolygonData &data = scene_.polygon(polygon);
    return data.object == object_ && inForeground_[data.layer];
}

// The gate for point handles: an unknown handle, a point of another object and a point in a
// background layer all come out as kNone, so callers have one failure to test for.
PointIndex MeshEdit::editPoint(LWPntID pnt) const
{
    PointIndex point = scene_.pointIndex(pnt);
    return inEdit(point) ? point : kNone;
}

PolygonIndex MeshEdit::editPolygon(LWPolID pol) const
{
    PolygonIndex polygon = scene_.polygonIndex(pol);
    return inEditPolygon(polygon) ? polygon : kNone;
}

int MeshEdit::countPoints(bool selectedOnly) const
{
    const Object &owner = scene_.object(object_);
    int count = 0;
    for (uint32_t layer : foreground_)
        for (PointIndex point : owner.layers[layer].points)
            if (!selectedOnly || scene_.point(point).selected) ++count;
    // The host can shift the reported number with a skew, and the result is held at zero: 3 points
    // with a skew of -5 report 0. The scans ignore the skew, so they may visit a different number
    // of points than reported.
    return std::max(0, count + (selectedOnly ? host_.selectedCountSkew : host_.pointCountSkew));
}

int MeshEdit::countPolygons(bool selectedOnly) const
{
    const Object &owner = scene_.object(object_);
    int count = 0;
    for (uint32_t layer : foreground_)
        for (PolygonIndex polygon : owner.layers[layer].polygons)
            if (!selectedOnly || scene_.polygon(polygon).selected) ++count;
    // Only the selected count is skewed here; the full polygon count is exact.
    return selectedOnly ? std::max(0, count + host_.selectedCountSkew) : count;
}

EDError MeshEdit::scanPoints(EDPointScanFunc *callback, void *data)
{
    const Object &owner = scene_.object(object_);
    for (uint32_t layer : foreground_)
        for (PointIndex point : owner.layers[layer].points) {
            const PointData &source = scene_.point(point);
            // The record is a local copy made afresh for each point. The callback may use it only
            // until it returns, and writing to it does not move the point.
            EDPointInfo info{scene_.pointHandle(point),
                             source.selected ? EDDF_SELECT : 0,
                             {source.position.x, source.position.y, source.position.z}};
            if (EDError result = callback(data, &info)) return result;
        }
    return EDERR_NONE;
}

EDError MeshEdit::scanPolygons(EDPolyScanFunc *callback, void *data)
{
    const Object &owner = scene_.object(object_);
    for (uint32_t layer : foreground_)
        for (PolygonIndex polygon : owner.layers[layer].polygons) {
            const PolygonData &source = scene_.polygon(polygon);
            // Unlike the rest of the record, the corner list is not copied: its pointer leads to
            // the scene's own storage.
            EDPolygonInfo info{scene_.polygonHandle(polygon), source.selected ? EDDF_SELECT : 0,
                               static_cast<int>(source.cornerCount), scene_.corners(polygon).data(), source.type};
            if (EDError result = callback(data, &info)) return result;
        }
    return EDERR_NONE;
}

// Passes bare handles and builds no record. With selectedOnly set, unselected points are skipped
// before the callback is reached.
EDError MeshEdit::fastScanPoints(EDFastPointScanFunc *callback, void *data, bool selectedOnly)
{
    const Object &owner = scene_.object(object_);
    for (uint32_t layer : foreground_)
        for (PointIndex point : owner.layers[layer].points)
            if (!selectedOnly || scene_.point(point).selected)
                if (EDError result = callback(data, scene_.pointHandle(point))) return result;
    return EDERR_NONE;
}

EDError MeshEdit::fastScanPolygons(EDFastPolyScanFunc *callback, void *data, bool selectedOnly)
{
    const Object &owner = scene_.object(object_);
    for (uint32_t layer : foreground_)
        for (PolygonIndex polygon : owner.layers[layer].polygons)
            if (!selectedOnly || scene_.polygon(polygon).selected)
                if (EDError result = callback(data, scene_.polygonHandle(polygon))) return result;
    return EDERR_NONE;
}

EDPointInfo *MeshEdit::pointInfo(LWPntID pnt)
{
    PointIndex point = editPoint(pnt);
    if (point == kNone) return nullptr;
    const PointData &source = scene_.point(point);
    // The answer lives in a member that the next pointInfo call overwrites, so a caller comparing
    // two points has to copy the first result. polygonInfo works the same way with a record of its
    // own.
    pointInfo_ = {pnt, source.selected ? EDDF_SELECT : 0, {source.position.x, source.position.y, source.position.z}};
    return &pointInfo_;
}

EDPolygonInfo *MeshEdit::polygonInfo(LWPolID pol)
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNone) return nullptr;
    const PolygonData &source = scene_.polygon(polygon);
    polygonInfo_ = {pol, source.selected ? EDDF_SELECT : 0, static_cast<int>(source.cornerCount),
                    scene_.corners(polygon).data(), source.type};
    return &polygonInfo_;
}

LWID MeshEdit::polygonType(LWPolID pol) const
{
    PolygonIndex polygon = editPolygon(pol);
    return polygon == kNone ? 0 : scene_.polygon(polygon).type;
}

// Returns the corner count and, if points is not null, lends the scene's own corner array. A
// caller that wants the count alone may pass null.
int MeshEdit::polygonPoints(LWPolID pol, const LWPntID **points) const
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNone) {
        if (points) *points = nullptr;
        return 0;
    }
    if (points) *points = scene_.corners(polygon).data();
    return static_cast<int>(scene_.polygon(polygon).cornerCount);
}

const char *MeshEdit::polygonTag(LWPolID pol, LWID tag)
{
    PolygonIndex polygon = editPolygon(pol);
    return polygon == kNone ? nullptr : scene_.tagText(polygon, tag);
}

EDError MeshEdit::setPolygonTag(LWPolID pol, LWID tag, const char *text)
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNone) return EDERR_BADARGS;
    // Read before the write, since the undo entry needs the earlier value.
    uint32_t old = scene_.tagValue(polygon, tag);
    scene_.setTagText(polygon, tag, text);
    // An entry is made only if the stored value really changed, so setting a tag to the text it
    // already has leaves no trace in the log.
    if (scene_.tagValue(polygon, tag) != old) undo_.push_back({UndoEntry::Kind::Tag, tag, polygon, kNone, old});
    return EDERR_NONE;
}

void *MeshEdit::selectVMap(LWID type, const char *name)
{
    // A null name drops the selection, after which the read calls return 0 until another map is
    // chosen.
    selected_ = name ? scene_.findVMap(object_, type, name) : nullptr;
    return const_cast<VMap *>(selected_);
}

// Returns 1 if the point has a value in the selected map and 0 otherwise, leaving values untouched
// on 0. The buffer must hold as many floats as the map's dimension; a null buffer merely asks
// whether a value exists.
int MeshEdit::readPointValue(LWPntID pnt, float *values) const
{
    PointIndex point = editPoint(pnt);
    if (!selected_ || point == kNone) return 0;
    const float *value = selected_->pointValue(point);
    if (!value) return 0;
    if (values && selected_->dimension > 0) std::memcpy(values, value, sizeof(float) * selected_->dimension);
    return 1;
}

int MeshEdit::readCornerValue(LWPntID pnt, LWPolID pol, float *values) const
{
    PointIndex point = editPoint(pnt);
    PolygonIndex polygon = editPolygon(pol);
    // Both handles must pass. Whether the point is really a corner of the polygon is not checked
    // separately; the map's look-up decides.
    if (!selected_ || point == kNone || polygon == kNone) return 0;
    const float *value = selected_->cornerValue(point, polygon);
    if (!value) return 0;
    if (values && selected_->dimension > 0) std::memcpy(values, value, sizeof(float) * selected_->dimension);
    return 1;
}

int MeshEdit::evaluate(LWPntID pnt, LWPolID pol, float *values) const
{
    // A corner's own value wins over the point's. The fallback can write to the same buffer
    // because a failed corner read has not touched it.
    return readCornerValue(pnt, pol, values) || readPointValue(pnt, values);
}

// Finds the named map or makes it with the given dimension. An existing map is returned whatever
// its dimension, so callers must compare dim with it before copying.
VMap *MeshEdit::mapForWrite(LWID type, const char *name, int dim)
{
    if (!name || dim < 0 || dim > kMaxDimension) return nullptr;
    if (VMap *map = scene_.findVMap(object_, type, name)) return map;
    VMap &made = scene_.addVMap(object_, type, name, dim);
    // Logged before the value that caused it, so a backward undo takes the values out first and
    // then drops the map. This relies on the new map being the last in vmaps, which is the one
    // undo pops.
    undo_.push_back({UndoEntry::Kind::MapCreated, vmapIndex(&made), kNone, kNone, kNone});
    return &made;
}

// Turns a map's address into its place in the object's list, which is what undo entries store. The
// search is linear and compares addresses, so the map must be an element of that very list.
uint32_t MeshEdit::vmapIndex(const VMap *map) const
{
    const Object &owner = scene_.object(object_);
    for (size_t i = 0; i < owner.vmaps.size(); ++i)
        if (&owner.vmaps[i] == map) return static_cast<uint32_t>(i);
    return kNone;
}

// Copies a value into the shared undo pool and returns where it starts. With 5 floats stored,
// saving 2 more returns 5 and leaves 7. A value of dimension 0 still gets an offset, which keeps
// it apart from kNone, meaning no value.
uint32_t MeshEdit::saveValues(const float *values, int dim)
{
    if (!values) return kNone;
    uint32_t offset = static_cast<uint32_t>(undoValues_.size());
    undoValues_.insert(undoValues_.end(), values, values + dim);
    return offset;
}

// Sets a point's value, or removes it when values is null.
EDError MeshEdit::writePointValue(LWPntID pnt, LWID type, const char *name, int dim, const float *values)
{
    PointIndex point = editPoint(pnt);
    if (point == kNone || !name) return EDERR_BADARGS;
    // A removal only looks the map up, so it never creates one, and a missing map then means there
    // is nothing to do and counts as success.
    VMap *map = values ? mapForWrite(type, name, dim) : scene_.findVMap(object_, type, name);
    if (!map) return values ? EDERR_BADARGS : EDERR_NONE;
    // Fewer floats than the map holds would make the copy read past the caller's array. More are
    // accepted and the surplus ignored: dim 3 on a map of dimension 2 stores the first two.
    if (values && dim < map->dimension) return EDERR_BADARGS;
    float *old = map->pointValue(point);
    if (!old && !values) return EDERR_NONE;
    uint32_t mapIndex = vmapIndex(map);
    // Must come before the write: old points at the live value, which the copy below overwrites.
    // It is saved with the map's dimension, not the caller's, since undo and the summary read back
    // that many floats.
    undo_.push_back({UndoEntry::Kind::PointValue, mapIndex, point, kNone, saveValues(old, map->dimension)});
    // a value already there is replaced where it lies, saving a second look-up
    if (values && old)
        std::memcpy(old, values, sizeof(float) * static_cast<size_t>(map->dimension));
    else if (values)
        map->setPointValue(point, values);
    else
        map->removePointValue(point);
    return EDERR_NONE;
}

// Works as writePointValue does, but for the value a point has within one polygon, so the same
// point can differ from polygon to polygon.
EDError MeshEdit::writeCornerValue(LWPntID pnt, LWPolID pol, LWID type, const char *name, int dim, const float *values)
{
    PointIndex point = editPoint(pnt);
    PolygonIndex polygon = editPolygon(pol);
    if (point == kNone || polygon == kNone || !name) return EDERR_BADARGS;
    auto corners = scene_.corners(polygon);
    // The point must be one of the polygon's corners. This is tested before mapForWrite, so a
    // refused call does not leave a newly made, empty map behind.
    if (std::find(corners.begin(), corners.end(), pnt) == corners.end()) return EDERR_BADARGS;
    VMap *map = values ? mapForWrite(type, name, dim) : scene_.findVMap(object_, type, name);
    if (!map) return values ? EDERR_BADARGS : EDERR_NONE;
    if (values && dim < map->dimension) return EDERR_BADARGS;
    float *old = map->cornerValue(point, polygon);
    // Removing a value that is not there succeeds without an undo entry, as there would be nothing
    // to restore.
    if (!old && !values) return EDERR_NONE;
    uint32_t mapIndex = vmapIndex(map);
    undo_.push_back({UndoEntry::Kind::CornerValue, mapIndex, point, polygon, saveValues(old, map->dimension)});
    // a value already there is replaced where it lies, saving a second look-up
    if (values && old)
        std::memcpy(old, values, sizeof(float) * static_cast<size_t>(map->dimension));
    else if (values)
        map->setCornerValue(point, polygon, values);
    else
        map->removeCornerValue(point, polygon);
    return EDERR_NONE;
}

}  // namespace modeller
