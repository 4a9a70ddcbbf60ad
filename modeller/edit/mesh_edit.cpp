/*
 * Carries out one edit on an object: it hands out points, polygons, tags and map values, and
 * changes tags and map values in place. Handles from the host are turned into scene indices and
 * rejected unless they belong to this object and a foreground layer. Reads of map values go
 * through the map picked with selectVMap, while writes name their map on each call. Old values go
 * to record_, and finish either plays them back or turns them into the host's report.
 */
#include "modeller/edit/mesh_edit.h"

#include <cstring>

namespace modeller {

namespace {

// The largest dimension writtenMap accepts when a value is to be written; the smallest is 0.
constexpr int kMaxDimension = 64;

}  // namespace

// The foreground is taken as it stands now. inForeground_ repeats foreground_ as one flag per
// layer, so that testing a point or polygon is one look-up instead of a search.
MeshEdit::MeshEdit(Scene &scene, uint32_t object, int selectMode)
    : scene_(scene), object_(object), selectMode_(selectMode)
{
    // the host's order: foreground layers by layer number, elements in storage order
    Object &owner = scene_.object(object_);
    foreground_ = owner.foregroundInHostOrder();
    inForeground_.assign(owner.layers.size(), false);
    for (uint32_t layer : foreground_)
        inForeground_[layer] = true;
}

// Both ways need the scene as the edit left it: summarize compares it with the old values, and
// undo drops maps from the end of the object's list. An abort leaves changes untouched, and only
// undo empties the record.
void MeshEdit::finish(EDError error, bool listElements, std::vector<EditChange> &changes)
{
    open_ = false;
    if (error != EDERR_USERABORT)
        record_.summarize(scene_, object_, listElements, changes);
    else
        record_.undo(scene_, object_);
}

// The member pointer picks Layer::points or Layer::polygons, so one loop serves both. It runs over
// the layer's own vector, so visit must not add or remove elements there.
template <class Index, class Visit> EDError MeshEdit::walk(std::vector<Index> Layer::*elements, Visit visit) const
{
    const Object &owner = scene_.object(object_);
    for (uint32_t layer : foreground_)
        for (Index element : owner.layers[layer].*elements)
            if (EDError result = visit(element)) return result;
    return EDERR_NONE;
}

// The object is compared before the layer is looked up, because a layer index counts within its
// own object and could lie outside inForeground_ for another one.
bool MeshEdit::inEdit(PointIndex point) const
{
    if (point == kNoPoint) return false;
    const PointData &data = scene_.point(point);
    return data.object == object_ && inForeground_[data.layer];
}

bool MeshEdit::inEditPolygon(PolygonIndex polygon) const
{
    if (polygon == kNoPolygon) return false;
    const PolygonData &data = scene_.polygon(polygon);
    return data.object == object_ && inForeground_[data.layer];
}

// Gives kNoPoint for a point outside the edit just as for no point at all, so that callers need a
// single test.
PointIndex MeshEdit::editPoint(LWPntID pnt) const
{
    PointIndex point = scene_.pointIndex(pnt);
    return inEdit(point) ? point : kNoPoint;
}

PolygonIndex MeshEdit::editPolygon(LWPolID pol) const
{
    PolygonIndex polygon = scene_.polygonIndex(pol);
    return inEditPolygon(polygon) ? polygon : kNoPolygon;
}

// The visit never returns an error, so walk's result can be dropped and the count covers the whole
// foreground.
int MeshEdit::countPoints(bool selectedOnly) const
{
    int count = 0;
    walk(&Layer::points, [&](PointIndex point) {
        count += !selectedOnly || scene_.point(point).selected;
        return EDERR_NONE;
    });
    return count;
}

int MeshEdit::countPolygons(bool selectedOnly) const
{
    int count = 0;
    walk(&Layer::polygons, [&](PolygonIndex polygon) {
        count += !selectedOnly || scene_.polygon(polygon).selected;
        return EDERR_NONE;
    });
    return count;
}

// info is built anew on the stack for each point, so a callback must copy what it wants to keep.
// An error it returns ends the scan and is passed on to the caller.
EDError MeshEdit::scanPoints(EDPointScanFunc *callback, void *data)
{
    return walk(&Layer::points, [&](PointIndex point) {
        const PointData &source = scene_.point(point);
        EDPointInfo info{scene_.pointHandle(point),
                         source.selected ? EDDF_SELECT : 0,
                         {source.position.x, source.position.y, source.position.z}};
        return callback(data, &info);
    });
}

// The corner list in info is not copied: the pointer is the one scene_.corners gives.
EDError MeshEdit::scanPolygons(EDPolyScanFunc *callback, void *data)
{
    return walk(&Layer::polygons, [&](PolygonIndex polygon) {
        const PolygonData &source = scene_.polygon(polygon);
        EDPolygonInfo info{scene_.polygonHandle(polygon), source.selected ? EDDF_SELECT : 0,
                           static_cast<int>(source.cornerCount), scene_.corners(polygon).data(), source.type};
        return callback(data, &info);
    });
}

// The condition groups as (!selectedOnly || selected) ? callback : EDERR_NONE, so a skipped point
// lets the walk go on.
EDError MeshEdit::fastScanPoints(EDFastPointScanFunc *callback, void *data, bool selectedOnly)
{
    return walk(&Layer::points, [&](PointIndex point) {
        return !selectedOnly || scene_.point(point).selected ? callback(data, scene_.pointHandle(point)) : EDERR_NONE;
    });
}

EDError MeshEdit::fastScanPolygons(EDFastPolyScanFunc *callback, void *data, bool selectedOnly)
{
    return walk(&Layer::polygons, [&](PolygonIndex polygon) {
        return !selectedOnly || scene_.polygon(polygon).selected ? callback(data, scene_.polygonHandle(polygon))
                                                                 : EDERR_NONE;
    });
}

// The result lives in pointInfo_ and is overwritten by the next successful call, so a caller that
// compares two points has to copy the first.
EDPointInfo *MeshEdit::pointInfo(LWPntID pnt)
{
    PointIndex point = editPoint(pnt);
    if (point == kNoPoint) return nullptr;
    const PointData &source = scene_.point(point);
    pointInfo_ = {pnt, source.selected ? EDDF_SELECT : 0, {source.position.x, source.position.y, source.position.z}};
    return &pointInfo_;
}

// Reuses polygonInfo_ in the same way, so only the latest result can be relied on.
EDPolygonInfo *MeshEdit::polygonInfo(LWPolID pol)
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNoPolygon) return nullptr;
    const PolygonData &source = scene_.polygon(polygon);
    polygonInfo_ = {pol, source.selected ? EDDF_SELECT : 0, static_cast<int>(source.cornerCount),
                    scene_.corners(polygon).data(), source.type};
    return &polygonInfo_;
}

LWID MeshEdit::polygonType(LWPolID pol) const
{
    PolygonIndex polygon = editPolygon(pol);
    return polygon == kNoPolygon ? 0 : scene_.polygon(polygon).type;
}

// points may be null when only the count is wanted. For a polygon outside the edit it is set to
// null, so that the caller is not left with an old pointer.
int MeshEdit::polygonPoints(LWPolID pol, const LWPntID **points) const
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNoPolygon) {
        if (points) *points = nullptr;
        return 0;
    }
    if (points) *points = scene_.corners(polygon).data();
    return static_cast<int>(scene_.polygon(polygon).cornerCount);
}

const char *MeshEdit::polygonTag(LWPolID pol, LWID tag)
{
    PolygonIndex polygon = editPolygon(pol);
    return polygon == kNoPolygon ? nullptr : scene_.tagText(polygon, tag);
}

// The old value is read before the write and compared afterwards, so setting the tag a polygon
// already has adds nothing to the record.
EDError MeshEdit::setPolygonTag(LWPolID pol, LWID tag, const char *text)
{
    PolygonIndex polygon = editPolygon(pol);
    if (polygon == kNoPolygon) return EDERR_BADARGS;
    uint32_t old = scene_.tagValue(polygon, tag);
    scene_.setTagText(polygon, tag, text);
    if (scene_.tagValue(polygon, tag) != old) record_.noteTag(tag, polygon, old, scene_.polygonCount());
    return EDERR_NONE;
}

// Sets the map for the read methods only. A null name clears the choice, and reads then return 0.
void *MeshEdit::selectVMap(LWID type, const char *name)
{
    selected_ = name ? scene_.findVMap(object_, type, name) : nullptr;
    return const_cast<VMap *>(selected_);
}

namespace {

// Returns 1 if there is a value, else 0. values may be null to ask just that, and a map of
// dimension 0 copies nothing but still answers 1.
int copyOut(const float *value, int dimension, float *values)
{
    if (!value) return 0;
    if (values && dimension > 0) std::memcpy(values, value, sizeof(float) * static_cast<size_t>(dimension));
    return 1;
}

}  // namespace

int MeshEdit::readPointValue(LWPntID pnt, float *values) const
{
    PointIndex point = editPoint(pnt);
    if (!selected_ || point == kNoPoint) return 0;
    return copyOut(selected_->pointValue(point), selected_->dimension, values);
}

int MeshEdit::readCornerValue(LWPntID pnt, LWPolID pol, float *values) const
{
    PointIndex point = editPoint(pnt);
    PolygonIndex polygon = editPolygon(pol);
    if (!selected_ || point == kNoPoint || polygon == kNoPolygon) return 0;
    return copyOut(selected_->cornerValue(scene_, point, polygon), selected_->dimension, values);
}

// The corner's value comes first and the point's is the fallback. A failed corner read leaves
// values untouched, as copyOut returns before copying.
int MeshEdit::evaluate(LWPntID pnt, LWPolID pol, float *values) const
{
    return readCornerValue(pnt, pol, values) || readPointValue(pnt, values);
}

namespace {

// The name as a map holds it: compared in place, as it runs once per value written.
bool isNamed(const VMap &map, LWID type, const char *name)
{
    if (map.type != type) return false;
    const size_t length = map.name.size();
    // Stops at the first difference, so name is not read past its end: for a map "Text" and the
    // name "Tex" the fourth character is the terminator and differs.
    for (size_t i = 0; i < length; ++i)
        if (name[i] != map.name[i] || name[i] == '\0') return false;
    // name may go on after the part that matched: "Texture" against a map "Text" has 'u' here and
    // fails.
    return name[length] == '\0';
}

}  // namespace

// Commands write one map many times in a row, so the map last written is tried first. Maps
// stay where they are while the edit is open (the object's maps are a deque, only added to).
VMap *MeshEdit::writtenMap(LWID type, const char *name, int dim, bool create)
{
    // dim counts only when a value is written, so a removal passes with any dim. The range is
    // checked even if the map exists already.
    if (!name || (create && (dim < 0 || dim > kMaxDimension))) return nullptr;
    if (lastWritten_ && isNamed(*lastWritten_, type, name)) return lastWritten_;
    Object &owner = scene_.object(object_);
    for (written_ = 0; written_ < owner.vmaps.size(); ++written_)
        if (isNamed(owner.vmaps[written_], type, name)) {
            lastWritten_ = &owner.vmaps[written_];
            writtenIsNew_ = record_.isMapCreated(written_);
            return lastWritten_;
        }
    if (!create) return nullptr;
    // The search has ended with written_ at the number of maps before the addition, which is the
    // new map's index, as maps are added at the end.
    lastWritten_ = &scene_.addVMap(object_, type, name, dim);
    record_.noteMapCreated(written_);
    writtenIsNew_ = true;
    return lastWritten_;
}

// Null values mean removal, and removing what is not there succeeds without a note. The point is
// checked before writtenMap runs, so a bad handle never makes a map.
EDError MeshEdit::writePointValue(LWPntID pnt, LWID type, const char *name, int dim, const float *values)
{
    PointIndex point = editPoint(pnt);
    if (point == kNoPoint || !name) return EDERR_BADARGS;
    VMap *map = writtenMap(type, name, dim, values != nullptr);
    if (!map) return values ? EDERR_BADARGS : EDERR_NONE;
    // set is not told dim and goes by the map, so a value that is too short is refused: for a map
    // of dimension 3, dim 2 fails and dim 4 passes.
    if (values && dim < map->dimension) return EDERR_BADARGS;
    const float *old = map->pointValue(point);
    if (!old && !values) return EDERR_NONE;
    // Must come before set and remove, since noteValue reads the old value from the map. A map
    // made by this edit needs no note, as undo drops it whole.
    if (!writtenIsNew_) record_.noteValue(written_, false, map->points(), indexValue(point), scene_.pointCount());
    if (values)
        map->points().set(indexValue(point), values, scene_.pointCount());
    else
        map->points().remove(indexValue(point));
    return EDERR_NONE;
}

EDError MeshEdit::writeCornerValue(LWPntID pnt, LWPolID pol, LWID type, const char *name, int dim, const float *values)
{
    PointIndex point = editPoint(pnt);
    PolygonIndex polygon = editPolygon(pol);
    if (point == kNoPoint || polygon == kNoPolygon || !name) return EDERR_BADARGS;
    // Both handles can be good while the point is not on the polygon. This is settled before
    // writtenMap, so that such a pair makes no map.
    CornerIndex corner = scene_.cornerIndex(polygon, point);
    if (corner == kNoCorner) return EDERR_BADARGS;
    VMap *map = writtenMap(type, name, dim, values != nullptr);
    if (!map) return values ? EDERR_BADARGS : EDERR_NONE;
    if (values && dim < map->dimension) return EDERR_BADARGS;
    const float *old = map->corners().find(indexValue(corner));
    if (!old && !values) return EDERR_NONE;
    // The count is of corners, not points, because it sizes a bitmap indexed by corner.
    if (!writtenIsNew_) record_.noteValue(written_, true, map->corners(), indexValue(corner), scene_.cornerCount());
    if (values)
        map->corners().set(indexValue(corner), values, scene_.cornerCount());
    else
        map->corners().remove(indexValue(corner));
    return EDERR_NONE;
}

}  // namespace modeller
