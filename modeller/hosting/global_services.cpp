// The host's answers to the global services a module asks for: messages, scene objects with the
// layer mesh reader, and the state query.
#include <cstring>
#include <memory>
#include <string>

#include "modeller/hosting/allocation_guard.h"
#include "modeller/hosting/host.h"
#include "modeller/hosting/service_tables.h"
#include "modeller/hosting/session_state.h"

namespace modeller {

namespace {

// Needs a current host: the pointer is dereferenced unchecked, so the services may be called only
// while Host::current() gives one.
Host &host()
{
    return *Host::current();
}

void showMessage(MessageKind kind, const char *line1, const char *line2)
{
    Host &h = host();
    h.record(messageKindName(kind), quoted(line1) + ", " + quoted(line2));
    // A missing second line is kept apart from an empty one: null becomes nullopt, "" an empty
    // string. A missing first line is stored as "".
    h.messages.push_back({kind, line1 ? line1 : "", line2 ? std::optional<std::string>(line2) : std::nullopt});
}

void messageInfo(const char *line1, const char *line2)
{
    showMessage(MessageKind::Info, line1, line2);
}

void messageError(const char *line1, const char *line2)
{
    showMessage(MessageKind::Error, line1, line2);
}

void messageWarning(const char *line1, const char *line2)
{
    showMessage(MessageKind::Warning, line1, line2);
}

// The entries are positional: information, error, warning. The table's signatures carry no kind,
// which is why each has a wrapper of its own.
const LWMessageFuncs messageTable = {guarded<messageInfo>, guarded<messageError>, guarded<messageWarning>};

// --- scene objects ---

bool validObject(int object)
{
    // Negative numbers are refused before the cast, which would turn -1 into 4294967295.
    return object >= 0 && static_cast<uint32_t>(object) < host().scene.objectCount();
}

int objectsCount()
{
    host().record("numObjects");
    return static_cast<int>(host().scene.objectCount());
}

// The text returned belongs to the scene, so it holds only as long as the object's name is
// unchanged. An unknown object and an object without a name both answer null.
const char *objectFilename(int object)
{
    host().record("filename", std::to_string(object));
    if (!validObject(object)) return nullptr;
    const std::string &name = host().scene.object(object).filename;
    return name.empty() ? nullptr : name.c_str();
}

const char *objectAltName(int object)
{
    host().record("altName", std::to_string(object));
    if (!validObject(object)) return nullptr;
    const std::string &name = host().scene.object(object).altName;
    return name.empty() ? nullptr : name.c_str();
}

// The way back from the table a module holds to the host's record: objectLayerMesh puts the
// record's own address in priv.
MeshInfoRecord *recordOf(LWMeshInfoID mesh)
{
    return mesh ? static_cast<MeshInfoRecord *>(mesh->priv) : nullptr;
}

// Null stands for a null mesh as well as a destroyed one, and callers turn it into an empty
// answer. The layer is looked up by its indices on each call, so no pointer to it is kept in the
// record.
const Layer *meshLayer(LWMeshInfoID mesh)
{
    MeshInfoRecord *record = recordOf(mesh);
    if (!record || record->destroyed) return nullptr;
    return &host().scene.object(record->object).layers[record->layer];
}

int meshPolygonCount(LWMeshInfoID mesh)
{
    host().record("numPolygons");
    const Layer *layer = meshLayer(mesh);
    return layer ? static_cast<int>(layer->polygons.size()) : 0;
}

int meshScanPolys(LWMeshInfoID mesh, LWPolScanFunc *callback, void *data)
{
    host().record("scanPolys");
    const Layer *layer = meshLayer(mesh);
    if (!layer) return 0;
    // The first nonzero result of the callback ends the scan and is returned as it is; 0 means
    // every polygon was visited, or there was none. The callback must not change the layer's
    // polygon list, which is being iterated.
    for (PolygonIndex polygon : layer->polygons)
        if (int result = callback(data, host().scene.polygonHandle(polygon))) return result;
    return 0;
}

// Only elements of the mesh's own layer are answered, as a layer's reader would.
PolygonIndex meshPolygon(LWMeshInfoID mesh, LWPolID pol)
{
    // the record alone tells whether the mesh is live: no look-up of its layer per element
    MeshInfoRecord *record = recordOf(mesh);
    if (!record || record->destroyed) return kNoPolygon;
    const Scene &scene = host().scene;
    PolygonIndex polygon = scene.polygonIndex(pol);
    if (polygon == kNoPolygon) return kNoPolygon;
    const PolygonData &data = scene.polygon(polygon);
    // A handle can be valid in the scene and still belong to another object or layer; it is then
    // answered like an unknown one.
    return data.object == record->object && data.layer == record->layer ? polygon : kNoPolygon;
}

// The per-element calls journal themselves only when the host keeps a journal, as they run once
// per corner.
std::string elementText(const char *kind, uint32_t index)
{
    // An unknown handle is journaled as "pnt ?", a known one by its index, as in "pnt 7".
    return index == kNone ? std::string(kind) + " ?" : std::string(kind) + " " + std::to_string(index);
}

void meshBasePosition(LWMeshInfoID mesh, LWPntID pnt, float position[3])
{
    MeshInfoRecord *record = recordOf(mesh);
    PointIndex point = host().scene.pointIndex(pnt);
    if (host().journaling) host().record("pntBasePos", elementText("pnt", indexValue(point)));
    // Zeroed before any check, so that a destroyed mesh, an unknown point or a point of another
    // layer leaves the origin in the caller's array instead of stale values.
    position[0] = position[1] = position[2] = 0.0f;
    if (!record || record->destroyed || point == kNoPoint) return;
    const PointData &data = host().scene.point(point);
    if (data.object != record->object || data.layer != record->layer) return;
    position[0] = data.position.x;
    position[1] = data.position.y;
    position[2] = data.position.z;
}

int meshPolygonSize(LWMeshInfoID mesh, LWPolID pol)
{
    // Journaled with the scene's index, before the layer is checked: a polygon of another layer
    // appears under its number although the answer is 0.
    if (host().journaling) host().record("polSize", elementText("pol", indexValue(host().scene.polygonIndex(pol))));
    PolygonIndex polygon = meshPolygon(mesh, pol);
    return polygon == kNoPolygon ? 0 : static_cast<int>(host().scene.polygon(polygon).cornerCount);
}

LWPntID meshPolygonVertex(LWMeshInfoID mesh, LWPolID pol, int corner)
{
    if (host().journaling)
        host().record("polVertex",
                      elementText("pol", indexValue(host().scene.polygonIndex(pol))) + ", " + std::to_string(corner));
    PolygonIndex polygon = meshPolygon(mesh, pol);
    if (polygon == kNoPolygon || corner < 0) return nullptr;
    const Scene &scene = host().scene;
    const PolygonData &data = scene.polygon(polygon);
    // Corners run from 0 to cornerCount - 1. In a triangle whose firstCorner is 12, corner 2 gives
    // the handle of corner 14 and corner 3 gives null. The negative case has gone above, so the
    // cast keeps the value.
    if (static_cast<uint32_t>(corner) >= data.cornerCount) return nullptr;
    return scene.cornerHandle(data.firstCorner + static_cast<uint32_t>(corner));
}

// Only marks the record. It stays in the host's meshInfos, so a later call through the same mesh
// finds the mark and gives an empty answer. A second destroy changes nothing.
void meshDestroy(LWMeshInfoID mesh)
{
    host().record("destroy");
    if (MeshInfoRecord *record = recordOf(mesh)) record->destroyed = true;
}

LWMeshInfoID objectLayerMesh(int object, int layer)
{
    Host &h = host();
    h.record("layerMesh", std::to_string(object) + ", " + std::to_string(layer));
    if (!validObject(object)) return nullptr;
    // The module names a layer by its number, while the record keeps its position in the object's
    // list; a number the object lacks gives a negative index and null.
    int index = h.scene.object(object).layerIndex(layer);
    if (index < 0) return nullptr;
    // Asked only once object and layer are known to exist, so a refusal concerns a call that would
    // otherwise have succeeded.
    if (h.faults.refuse && h.faults.refuse("layerMesh")) return nullptr;
    auto record = std::make_unique<MeshInfoRecord>();
    record->object = static_cast<uint32_t>(object);
    record->layer = static_cast<uint32_t>(index);
    // The entries are positional. With meshInfoHasDestroy off, the module finds null in the place
    // of destroy.
    record->table = {record.get(),
                     guarded<meshPolygonCount>,
                     guarded<meshScanPolys>,
                     guarded<meshBasePosition>,
                     guarded<meshPolygonSize>,
                     guarded<meshPolygonVertex>,
                     h.faults.meshInfoHasDestroy ? guarded<meshDestroy> : nullptr};
    // The vector holds owning pointers, so the records keep their addresses when it grows, and
    // tables handed out earlier stay valid. The local pointer is empty after the move, hence
    // back() below.
    h.meshInfos.push_back(std::move(record));
    return &h.meshInfos.back()->table;
}

// Counts in the current object, as the call names none; without a current object the count is 0.
int objectVMapCount(LWID type)
{
    Host &h = host();
    h.record("numVMaps", lwidText(type));
    if (h.currentObject >= h.scene.objectCount()) return 0;
    int count = 0;
    for (const VMap &map : h.scene.object(h.currentObject).vmaps)
        if (map.type == type) ++count;
    return count;
}

const char *objectVMapName(LWID type, int index)
{
    Host &h = host();
    h.record("vmapName", lwidText(type) + ", " + std::to_string(index));
    if (h.currentObject >= h.scene.objectCount()) return nullptr;
    // The index counts only maps of the asked type, as the decrement is reached only when the type
    // matches. With maps of types A, B, A, index 1 of A is the third map. The order is that of
    // objectVMapCount, so indices from 0 to its count less 1 find a name; others give null.
    for (const VMap &map : h.scene.object(h.currentObject).vmaps)
        if (map.type == type && index-- == 0) return map.name.c_str();
    return nullptr;
}

// Guarded without a failure value, so a host allocation that fails inside a service answers 0 or
// null.
const LWObjectFuncs objectTable = {guarded<objectsCount>,    guarded<objectFilename>,  guarded<objectAltName>,
                                   guarded<objectLayerMesh>, guarded<objectVMapCount>, guarded<objectVMapName>};

// --- state query ---

// The modeller numbers layers from 1: a file's layer 0 is layer 1.
const char *queryLayerList(int which, const char *objectName)
{
    Host &h = host();
    h.record("layerList", std::to_string(which) + ", " + quoted(objectName));
    if (h.faults.reportedLayerList) return *h.faults.reportedLayerList;
    // The text is built in the host so that the pointer returned outlives the call; the next query
    // overwrites it. Foreground layers numbered 0 and 2 give "1 3", and no foreground layer gives
    // an empty text, not null.
    h.layerListText.clear();
    if (h.currentObject < h.scene.objectCount()) {
        const Object &object = h.scene.object(h.currentObject);
        for (uint32_t layer : object.foregroundInHostOrder()) {
            if (!h.layerListText.empty()) h.layerListText += ' ';
            h.layerListText += std::to_string(object.layers[layer].number + 1);
        }
    }
    return h.layerListText.c_str();
}

// An object without a file goes by its second name.
const char *queryObject()
{
    Host &h = host();
    h.record("object");
    // A name set among the faults goes before the scene, even when there is no current object.
    if (h.faults.reportedObjectName) return *h.faults.reportedObjectName;
    if (h.currentObject >= h.scene.objectCount()) return nullptr;
    const Object &object = h.scene.object(h.currentObject);
    return object.filename.empty() ? object.altName.c_str() : object.filename.c_str();
}

int queryMode(int unused)
{
    host().record("mode", std::to_string(unused));
    return host().selectionMode;
}

const LWStateQueryFuncs stateQuery = {guarded<queryLayerList>, guarded<queryObject>, guarded<queryMode>};

// --- host commands ---

constexpr LWCommandCode kSelectVMap = 1;

// The comparison is exact, including case. A code of 0 means the command is unknown, and
// commandExecute refuses it.
LWCommandCode commandLookup(void *, const char *name)
{
    host().record("lookup", quoted(name));
    return name && std::strcmp(name, "SELECTVMAP") == 0 ? kSelectVMap : 0;
}

// "SELECTVMAP" with a map type and a name makes that map the current one of its type.
int commandExecute(void *, LWCommandCode code, int argc, const DynaValue *argv, int selectMode, DynaValue *result)
{
    Host &h = host();
    std::string detail = std::to_string(code) + ", " + std::to_string(argc);
    // The journal line is made before any check, so refused commands are in it too. Only string
    // arguments show their text; others show the number of their type.
    for (int i = 0; argv && i < argc; ++i)
        detail += ", " + (argv[i].type == DY_STRING ? quoted(argv[i].str.buf)
                                                    : std::string("<kind ") + std::to_string(argv[i].type) + ">");
    detail += ", " + std::to_string(selectMode) + (result ? ", result" : ", null");
    h.record("execute", detail);
    // Returns 0 when done and 1 when refused. The count and argv are checked first, as the lines
    // below read argv[0] and argv[1].
    if (code != kSelectVMap || argc != 2 || !argv) return 1;
    if (argv[0].type != DY_STRING || argv[1].type != DY_STRING || !argv[0].str.buf || !argv[1].str.buf) return 1;
    if (std::strcmp(argv[0].str.buf, "WGHT") != 0) return 1;
    if (h.currentObject >= h.scene.objectCount()) return 1;
    // Only a weight map the current object has can be chosen. The selection is written after the
    // last check, so a refused command leaves the earlier one in place.
    if (!h.scene.findVMap(h.currentObject, lwid("WGHT"), argv[1].str.buf)) return 1;
    h.currentWeightMap = argv[1].str.buf;
    return 0;
}

// Like beginMeshEdit, it ends in Host::beginEdit; the two differ in the name they journal. The
// buffer sizes go to the journal alone.
MeshEditOp *commandEditBegin(int pntBuf, int polBuf, int selectMode)
{
    host().record("editBegin",
                  std::to_string(pntBuf) + ", " + std::to_string(polBuf) + ", " + std::to_string(selectMode));
    return host().beginEdit(selectMode);
}

}  // namespace

// The tables are constants shared by all hosts: their functions look up the current host on each
// call, so a pointer to one stays good for the program's whole run.
const LWMessageFuncs *messageFuncsTable()
{
    return &messageTable;
}

const LWObjectFuncs *objectFuncsTable()
{
    return &objectTable;
}

const LWStateQueryFuncs *stateQueryTable()
{
    return &stateQuery;
}

// The host's address goes in as the command's data, but the lookup and execute functions here
// ignore that argument and go by Host::current().
void initModCommand(LWModCommand &command)
{
    command = {&host(), "", guarded<commandLookup>, guarded<commandExecute>, guarded<commandEditBegin>};
}

MeshEditOp *beginMeshEdit(int pntBuf, int polBuf, int selectMode)
{
    host().record("MeshEditBegin",
                  std::to_string(pntBuf) + ", " + std::to_string(polBuf) + ", " + std::to_string(selectMode));
    return host().beginEdit(selectMode);
}

}  // namespace modeller
