// Set_NORM: writes a smooth normal for every corner of the selected polygons of the single
// foreground layer, as per-polygon values of a NORM map the user names. A point's normal is the
// normalised sum of the unit face normals of the layer's polygons that use it, selected or not,
// each counted once per corner at the point. Geometry comes from the layer's mesh info; the
// selection and the writes go through the mesh edit, which hands out the same handles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "find_current_object.h"
#include "host/meshedit.h"
#include "module/arena.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/element_list.h"
#include "module/service_fetch.h"
#include "pick_vmap_name.h"

namespace tessivane {

namespace {

// A point of the foreground layers and its place in the scan order.
struct PointRef {
    LWPntID point;
    int32_t index;
};

// A point's base position and the run of polygon record indices that use it.
struct alignas(16) NormPoint {
    double x, y, z, w;
    int32_t *polygons;
    int32_t count;
};

// A corner's point and that point's index in the NormPoint records, -1 when the point is not
// one of the foreground layers' points.
struct NormCorner {
    LWPntID point;
    int32_t pointIndex;
};

// A polygon of more than two corners and its run in the corner area.
struct NormPolygon {
    LWPolID polygon;
    NormCorner *corners;
    int32_t nv;
};

struct alignas(16) FaceNormal {
    double x, y, z, w;
};

struct alignas(16) OutputNormal {
    float xyzw[4];
};

// The mesh polygon scan's record: the polygons kept and the corners they bring.
struct FaceScan {
    LWMeshInfoID mesh;
    NormPolygon *polygons;
    int32_t capacity;
    int32_t count;
    size_t cornerTotal;
};

enum class NormOutcome { Written, NoFaces, OutOfMemory };

// Handles ordered as unsigned 64-bit numbers, for the sort and the binary search alike.
int compareHandles(LWPntID a, LWPntID b)
{
    uint64_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

const PointRef *findPoint(const PointRef *sorted, size_t count, LWPntID point)
{
    const PointRef *end = sorted + count;
    const PointRef *found = std::lower_bound(
        sorted, end, point, [](const PointRef &entry, LWPntID key) { return compareHandles(entry.point, key) < 0; });
    return found != end && compareHandles(found->point, point) == 0 ? found : nullptr;
}

// Point scan: every point, selected or not, numbered as delivered; a host that delivers more
// than it counted has the rest dropped.
EDError collectPoint(void *data, const EDPointInfo *info)
{
    auto *table = static_cast<ElementList<PointRef> *>(data);
    table->append({info->pnt, table->count});
    return EDERR_NONE;
}

// Mesh polygon scan: polygons of more than two corners, as many as the mesh reported.
int collectFace(void *data, LWPolID pol)
{
    auto *scan = static_cast<FaceScan *>(data);
    int nv = scan->mesh->polSize(scan->mesh, pol);
    if (nv <= 2 || scan->count == scan->capacity) return 0;
    scan->polygons[scan->count++] = {pol, nullptr, nv};
    scan->cornerTotal += static_cast<size_t>(nv);
    return 0;
}

EDError ignorePolygon(void *, const EDPolygonInfo *)
{
    return EDERR_NONE;
}

// One block holding a run of First followed by a run of Second; false when it cannot be had.
template <class First, class Second>
bool allocateBlock(Arena &arena, bool aligned, size_t firstCount, size_t secondCount, First **first,
                   Second **second)
{
    static_assert(sizeof(First) % alignof(Second) == 0, "the second run starts aligned");
    if (firstCount > SIZE_MAX / sizeof(First)) return false;
    size_t firstBytes = firstCount * sizeof(First);
    if (secondCount > (SIZE_MAX - firstBytes) / sizeof(Second)) return false;
    size_t bytes = firstBytes + secondCount * sizeof(Second);
    auto *block = aligned ? arena.allocateAligned<unsigned char>(bytes) : arena.allocate<unsigned char>(bytes);
    if (!block) return false;
    *first = reinterpret_cast<First *>(block);
    *second = reinterpret_cast<Second *>(block + firstBytes);
    return true;
}

// The layer numbers of the foreground layers: one entry more than the spaces after the first
// character, each read as a decimal number from its start. False when the list cannot be had.
bool readLayerNumbers(const char *text, int32_t *first, size_t *entries)
{
    if (!text) text = "";
    const char *rest = text[0] ? text + 1 : text;
    size_t count = 1;
    for (const char *c = rest; *c; ++c)
        if (*c == ' ') ++count;

    // numbers out of range name no layer; the lowest is kept one above the minimum so that the
    // layer index below it exists
    auto readNumber = [](const char *from) {
        long value = std::strtol(from, nullptr, 10);
        return static_cast<int32_t>(std::clamp<long>(value, -INT32_MAX, INT32_MAX));
    };
    Arena arena;
    auto *numbers = arena.allocate<int32_t>(count);
    if (!numbers) return false;
    size_t k = 0;
    numbers[k++] = readNumber(text);
    for (const char *c = rest; *c; ++c)
        if (*c == ' ') numbers[k++] = readNumber(c);
    *first = numbers[0];
    *entries = count;
    return true;
}

void computeFaceNormals(const NormPolygon *polygons, int32_t nFaces, const NormPoint *points, FaceNormal *faces)
{
    for (int32_t p = 0; p < nFaces; ++p) {
        const NormPolygon &polygon = polygons[p];
        faces[p] = {0.0, 0.0, 0.0, 0.0};
        int32_t ia = polygon.corners[0].pointIndex;
        int32_t ib = polygon.corners[1].pointIndex;
        int32_t id = polygon.corners[polygon.nv - 1].pointIndex;
        // without a position for one of its three corners the polygon adds nothing
        if (ia < 0 || ib < 0 || id < 0) continue;
        const NormPoint &a = points[ia], &b = points[ib], &d = points[id];
        double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
        double e2x = d.x - a.x, e2y = d.y - a.y, e2z = d.z - a.z;
        double nx = e1y * e2z - e1z * e2y;
        double ny = e1z * e2x - e1x * e2z;
        double nz = e1x * e2y - e1y * e2x;
        double length = std::sqrt((nz * nz + nx * nx) + ny * ny);
        // a zero or not-a-number length leaves the zero normal
        if (length > 0.0) {
            double scale = 1.0 / length;
            faces[p] = {nx * scale, ny * scale, nz * scale, 0.0};
        }
    }
}

void computePointNormals(const NormPoint *points, size_t nPts, const FaceNormal *faces, OutputNormal *normals)
{
    for (size_t k = 0; k < nPts; ++k) {
        const NormPoint &point = points[k];
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int32_t i = 0; i < point.count; ++i) {
            const FaceNormal &face = faces[point.polygons[i]];
            sx += face.x;
            sy += face.y;
            sz += face.z;
        }
        normals[k] = {{0.0f, 0.0f, 0.0f, 0.0f}};
        double length = std::sqrt((sz * sz + sx * sx) + sy * sy);
        if (length > 0.0) {
            double scale = 1.0 / length;
            normals[k] = {{static_cast<float>(sx * scale), static_cast<float>(sy * scale),
                           static_cast<float>(sz * scale), 0.0f}};
        }
    }
}

// Steps from the point table to the writes, with storage that lives only for this call.
NormOutcome writeSmoothNormals(const MeshEditOp *edit, LWMeshInfoID mesh, const char *name)
{
    Arena arena;

    // point table: every point of the foreground layers, in scan order
    int counted = edit->pointCount(edit->state, OPLYR_FG, EDCOUNT_ALL);
    int32_t capacity = counted > 0 ? counted : 0;
    ElementList<PointRef> table{arena.allocate<PointRef>(static_cast<size_t>(capacity)), capacity, 0, false};
    if (!table.ids) return NormOutcome::OutOfMemory;
    edit->pointScan(edit->state, collectPoint, &table, OPLYR_FG);
    size_t nPts = static_cast<size_t>(table.count);

    // output normals, then the work block: positions, and room for every polygon of the mesh
    auto *normals = arena.allocateAligned<OutputNormal>(nPts);
    if (!normals) return NormOutcome::OutOfMemory;
    int reported = mesh->numPolygons(mesh);
    int32_t nPolys = reported > 0 ? reported : 0;
    NormPoint *points = nullptr;
    NormPolygon *polygons = nullptr;
    if (!allocateBlock(arena, true, nPts, static_cast<size_t>(nPolys), &points, &polygons))
        return NormOutcome::OutOfMemory;

    // positions
    for (size_t k = 0; k < nPts; ++k) {
        float position[3];
        mesh->pntBasePos(mesh, table.ids[k].point, position);
        points[k] = {position[0], position[1], position[2], 0.0, nullptr, 0};
    }

    // faces: the mesh's polygons of more than two corners, selected or not
    FaceScan scan{mesh, polygons, nPolys, 0, 0};
    mesh->scanPolys(mesh, collectFace, &scan);
    int32_t nFaces = scan.count;
    if (nFaces == 0) return NormOutcome::NoFaces;

    // corner block: the corners, then the point table sorted by handle for the lookups
    NormCorner *corners = nullptr;
    PointRef *sorted = nullptr;
    if (!allocateBlock(arena, false, scan.cornerTotal, nPts, &corners, &sorted)) return NormOutcome::OutOfMemory;
    if (nPts) std::memcpy(sorted, table.ids, nPts * sizeof(PointRef));
    std::sort(sorted, sorted + nPts,
              [](const PointRef &a, const PointRef &b) { return compareHandles(a.point, b.point) < 0; });

    // corner pass: each corner's point found once, and each point's uses counted
    size_t matched = 0;
    NormCorner *run = corners;
    for (int32_t p = 0; p < nFaces; ++p) {
        NormPolygon &polygon = polygons[p];
        polygon.corners = run;
        for (int32_t v = 0; v < polygon.nv; ++v) {
            LWPntID point = mesh->polVertex(mesh, polygon.polygon, v);
            const PointRef *entry = findPoint(sorted, nPts, point);
            run[v] = {point, entry ? entry->index : -1};
            if (entry) {
                ++points[entry->index].count;
                ++matched;
            }
        }
        run += polygon.nv;
    }

    // face block: the face normals, then one polygon index per matched corner
    FaceNormal *faces = nullptr;
    int32_t *polygonLists = nullptr;
    if (!allocateBlock(arena, true, static_cast<size_t>(nFaces), matched, &faces, &polygonLists))
        return NormOutcome::OutOfMemory;

    // polygon lists: one contiguous run per point, sized by the counts, then filled in polygon order
    int32_t *next = polygonLists;
    for (size_t k = 0; k < nPts; ++k) {
        points[k].polygons = next;
        next += points[k].count;
        points[k].count = 0;
    }
    for (int32_t p = 0; p < nFaces; ++p)
        for (int32_t v = 0; v < polygons[p].nv; ++v) {
            int32_t index = polygons[p].corners[v].pointIndex;
            if (index < 0) continue;
            NormPoint &point = points[index];
            point.polygons[point.count++] = p;
        }

    // normals
    computeFaceNormals(polygons, nFaces, points, faces);
    computePointNormals(points, nPts, faces, normals);

    // writes: the corners of the selected polygons; a corner without a point of the layers has
    // no normal and is left as it is
    edit->polyScan(edit->state, ignorePolygon, nullptr, OPLYR_FG);
    for (int32_t p = 0; p < nFaces; ++p) {
        const NormPolygon &polygon = polygons[p];
        EDPolygonInfo *info = edit->polyInfo(edit->state, polygon.polygon);
        if (!info || !(info->flags & EDDF_SELECT)) continue;
        for (int32_t v = 0; v < polygon.nv; ++v) {
            const NormCorner &corner = polygon.corners[v];
            if (corner.pointIndex < 0) continue;
            edit->pntVPMap(edit->state, corner.point, polygon.polygon, NORM, name, 3,
                           normals[corner.pointIndex].xyzw);
        }
    }
    return NormOutcome::Written;
}

}  // namespace

int activateSetNorm(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    const LWObjectFuncs *objects = fetchObjectFuncs(global);
    if (!objects) return 2;
    const LWStateQueryFuncs *query = fetchStateQuery(global);
    if (!query) return 2;

    // object
    int object = findCurrentObject(query, objects, fetchHostBuild(global));

    // layer: exactly one, and a real one
    int32_t layer = 0;
    size_t layerCount = 0;
    if (!readLayerNumbers(query->layerList(LWM_LAYERS_FG, nullptr), &layer, &layerCount)) {
        messages->error("err", "layer");
        return 0;
    }
    if (layerCount > 1) {
        messages->warning("only for 1 Layer", nullptr);
        return 0;
    }
    if (layer == 0) return 0;

    // panel
    Arena nameArena;
    char *name = pickVMapName(global, objects, messages, "Set NORM", NORM);
    if (!name) return 0;
    nameArena.adopt(name);

    // edit
    const MeshEditOp *edit = static_cast<LWModCommand *>(local)->editBegin(0, 0, 1);
    if (!edit) return 2;
    if (edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_ALL) == 0) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // mesh: the modeller shows layers from 1, the object list counts them from 0
    LWMeshInfoID mesh = objects->layerMesh(object, layer - 1);
    if (!mesh) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 2;
    }

    // scan, compute and change
    NormOutcome outcome = writeSmoothNormals(edit, mesh, name);

    // release the mesh, then done: kept unless memory ran out
    if (mesh->destroy) mesh->destroy(mesh);
    if (outcome == NormOutcome::OutOfMemory) {
        messages->error("err", "layer");
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }
    edit->done(edit->state, EDERR_NONE, 0);
    return 0;
}

}  // namespace tessivane
