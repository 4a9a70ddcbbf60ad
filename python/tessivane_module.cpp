// The `tessivane._tessivane` extension: sessions, objects, their layers as numpy views, the steps
// run by the program's own step runner, edits and undo. Reading, running, writing and making a page
// let other Python threads run meanwhile.
#include <dlfcn.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/exit_status.h"
#include "engine/selection.h"
#include "scripted_object.h"

namespace py = pybind11;
using scripting::ScriptedObject;

namespace {

// Starts with a space because each `__reduce__` puts it after a noun, as in "a Session cannot be
// pickled: ...". Python's `copy` module goes through `__reduce__` as well as `pickle`, so copying
// one of these wrappers raises the same TypeError.
const char *const kNoPickle = " cannot be pickled: it holds a loaded module and objects in this process's memory; "
                              "send the file's path and the steps instead (tessivane.batch.run_file does)";

// Throws the same fault type as the code behind the binding, so a bad argument found here reaches
// Python by the same translator. The braces fill ScriptFault in its field order: no errno, no
// path, no step JSON, which a usage error does not carry.
[[noreturn]] void usage(const std::string &message)
{
    throw scripting::ScriptFault{engine::kExitUsage, message, 0, {}, {}};
}

// Methods that keep the GIL do not wait for an object that another thread is running a step on.
struct Quick {
    std::unique_lock<std::mutex> lock;
    // Tries the lock once and raises instead of waiting. Waiting here would hold the GIL: every
    // Python thread would stop for the length of a step, and a holder of the mutex that needs the
    // GIL to finish could never get it. The mutex is not recursive, so a method must take one
    // Quick for an object and must not call a helper that takes its own, such as pointField,
    // polygonField or markChosen, while holding it.
    explicit Quick(ScriptedObject &object) : lock(object.busy(), std::try_to_lock)
    {
        if (!lock.owns_lock()) usage("the object is busy: another thread is reading, running or writing it");
    }
};

// Methods that let other threads run meanwhile wait for the object with the GIL released.
template <typename Work> auto withoutGil(ScriptedObject &object, Work work)
{
    // The GIL goes before the mutex is asked for. In the other order this thread could wait for
    // the mutex with the GIL held, while the mutex's holder waits for the GIL in a Python call.
    // Destruction runs in reverse: the mutex is freed first, then the GIL is taken back, also when
    // `work` throws, so a fault is translated with the GIL held.
    py::gil_scoped_release release;
    std::lock_guard<std::mutex> lock(object.busy());
    // `work` runs without the GIL, so it must not touch Python objects or return one. Callers hand
    // back plain C++ results and convert them after this returns.
    return work();
}

std::string defaultModulePath()
{
    // An empty variable counts as unset. It is read at each call, so a change to the environment
    // counts for the next session.
    if (const char *given = std::getenv("TESSIVANE_MODULE"); given && *given) return given;
    // Asks the dynamic linker which file holds this very function, which is the extension itself.
    // If that is /lib/pkg/_tessivane.so, the result is /lib/pkg/Tessivane.p.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&defaultModulePath), &info) && info.dli_fname)
        return (std::filesystem::path(info.dli_fname).parent_path() / "Tessivane.p").string();
    // A bare relative name, used when the linker cannot tell the file; it resolves against the
    // current directory.
    return "Tessivane.p";
}

// Shared with the objects opened from it: each ScriptedObject holds the session too, so dropping
// the Python Session does not destroy it while one of its objects lives. An explicit close still
// takes the module away from them.
struct PySession {
    std::shared_ptr<scripting::Session> session;
};

// The Python Object. Layers, maps and edits copy this shared pointer, so the scripted object lives
// on while a wrapper made from it does, even when the Python Object itself is gone.
struct PyObject_ {
    std::shared_ptr<ScriptedObject> object;
};

// What a view's memory belongs to: the host it was taken from, and the object it was taken of.
struct ViewBase {
    // Holds the memory a view points into. With a share of the host itself, the storage outlasts
    // the view whatever becomes of the object's own pointer to it.
    std::shared_ptr<modeller::Host> host;
    py::object object;
};

// Wraps scene memory as a numpy array without copying it. The ViewBase made here becomes the
// array's base, and numpy holds on to an array's base for as long as the array, or a slice of it,
// exists. `data` may be null when the first dimension is 0.
py::array readOnlyView(py::dtype type, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides,
                       const void *data, const std::shared_ptr<modeller::Host> &host, py::object owner)
{
    // Stands in for the data of an empty view. Given a null pointer, the array constructor would
    // let numpy allocate its own memory and would not attach the base.
    static const uint8_t none[16] = {};
    py::object base = py::cast(ViewBase{host, std::move(owner)});
    // Passing a base is what makes this a view: without one, pybind11 copies the data.
    py::array view(type, shape, strides, shape[0] == 0 ? none : data, base);
    // pybind11 marks an array over a base of this kind writeable, so the flag is cleared by hand.
    // Without this a script could write into the scene past the edits and the undo stack.
    py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

// Refers to a layer by number, not by pointer, and looks it up again at each use. A step or an
// undo between two uses therefore leaves no dangling reference; a number that no longer exists
// raises from ScriptedObject::layer.
struct PyLayer {
    std::shared_ptr<ScriptedObject> object;
    py::object owner;  // the Python object, which views keep alive
    int number;
};

// A layer's elements lie in one run of the scene's storage, as the file gave them; a view strides
// over it. The scene only ever appends an element to its layer, so a layer's numbers rise, and
// they are one run exactly when the last is as far from the first as their count says.
template <typename Index> Index firstOfRun(const std::vector<Index> &elements, size_t stored)
{
    // The index returned here names no element. Callers test the count before they use it, so an
    // empty layer never reaches the scene's storage.
    if (elements.empty()) return Index{};
    // Numbers 5, 6, 7 give 7 - 5 = 2, which is 3 - 1, so they are one run; 5, 6, 8 give 3 and are
    // refused. Comparing the ends is enough only because the numbers rise without repeats. The
    // test against `stored` keeps the view's last element inside the storage.
    const uint32_t first = modeller::indexValue(elements.front()), last = modeller::indexValue(elements.back());
    if (last >= stored || last - first != elements.size() - 1) usage("the layer's elements are not stored in one run");
    return elements.front();
}

// The object's numbers of elements, as Python takes them; a copy.
template <typename Index> py::array_t<uint32_t> numbersOf(const std::vector<Index> &elements)
{
    // Allocated at its final size and then filled in place. Being a copy, it keeps its values when
    // the object changes later, unlike the views.
    py::array_t<uint32_t> numbers(static_cast<py::ssize_t>(elements.size()));
    std::transform(elements.begin(), elements.end(), numbers.mutable_data(),
                   [](Index element) { return modeller::indexValue(element); });
    return numbers;
}

// Makes a view of one member of PointData over a layer's points. `width` is the number of values
// in the member: 1 gives a flat array, more gives one row per point. It takes the object's lock
// itself, so its callers must not hold it.
template <typename Field>
py::array pointField(PyLayer &layer, Field modeller::PointData::*field, py::dtype type, int width)
{
    Quick quick(*layer.object);
    const modeller::Layer &data = layer.object->layer(layer.number);
    const auto &host = layer.object->host();
    const auto first = firstOfRun(data.points, host->scene.pointCount());
    const py::ssize_t count = static_cast<py::ssize_t>(data.points.size());
    // The address of the member within the layer's first point; adding the size of PointData leads
    // to the same member of the next point. An empty layer has no first point to take an address
    // from.
    const void *at = count ? &(host->scene.point(first).*field) : nullptr;
    const py::ssize_t stride = sizeof(modeller::PointData);
    if (width == 1) return readOnlyView(type, {count}, {stride}, at, host, layer.owner);
    // Two strides: from row to row a whole PointData, and within a row one value. For positions
    // the second is 4 bytes, so row 2, column 1 lies 2 * sizeof(PointData) + 4 bytes past the
    // start.
    return readOnlyView(type, {count, width}, {stride, static_cast<py::ssize_t>(type.itemsize())}, at, host,
                        layer.owner);
}

// Which layer each of the object's elements is in: its file holds the scene alone, so the object's
// numbers are the scene's and the view strides over the scene's whole storage.
py::array layerOfEach(const py::object &self, const uint32_t *first, size_t stride, uint32_t count)
{
    const PyObject_ &o = self.cast<const PyObject_ &>();
    // `first` is null for an object without elements; the count of 0 then makes readOnlyView use
    // its own empty data. The caller holds the object's lock, since it read the count and the
    // address.
    return readOnlyView(py::dtype::of<uint32_t>(), {static_cast<py::ssize_t>(count)},
                        {static_cast<py::ssize_t>(stride)}, first, o.object->host(), self);
}

// The counterpart of pointField for polygons. It has no width because the members bound through it
// hold one value each, so its views are flat.
template <typename Field> py::array polygonField(PyLayer &layer, Field modeller::PolygonData::*field, py::dtype type)
{
    Quick quick(*layer.object);
    const modeller::Layer &data = layer.object->layer(layer.number);
    const auto &host = layer.object->host();
    // Checked before an address is taken: if the layer's polygons were not consecutive, the fixed
    // stride would run over polygons of other layers.
    const auto first = firstOfRun(data.polygons, host->scene.polygonCount());
    const py::ssize_t count = static_cast<py::ssize_t>(data.polygons.size());
    const void *at = count ? &(host->scene.polygon(first).*field) : nullptr;
    return readOnlyView(type, {count}, {static_cast<py::ssize_t>(sizeof(modeller::PolygonData))}, at, host,
                        layer.owner);
}

// A mask over the layer's polygons (or points), or their indices in it.
std::vector<uint32_t> chosen(const py::object &given, size_t count, const char *what)
{
    // Turns lists and tuples into arrays and passes an existing array through uncopied. This calls
    // into Python, so it needs the GIL.
    py::array which = py::module_::import("numpy").attr("asarray")(given);
    std::vector<uint32_t> indices;
    if (which.dtype().kind() == 'b') {
        // The length must match exactly. markChosen indexes the layer's elements without a bounds
        // check of its own, so what leaves this function has to be in range already.
        if (which.ndim() != 1 || static_cast<size_t>(which.shape(0)) != count)
            usage(std::string("a mask over the layer's ") + what + " needs " + std::to_string(count) +
                  " values, one per " + (what[1] == 'o' ? "polygon" : "point") + "; this one has shape (" +
                  (which.ndim() ? std::to_string(which.shape(0)) : "") + (which.ndim() > 1 ? ", ..." : "") + ")");
        auto mask = which.unchecked<bool, 1>();
        // The mask [true, false, true] gives the indices 0 and 2, so from here on masks and index
        // arrays are handled alike.
        for (py::ssize_t i = 0; i < mask.shape(0); ++i)
            if (mask(i)) indices.push_back(static_cast<uint32_t>(i));
        return indices;
    }
    // Floats are refused here because the forced cast below would quietly cut 1.7 down to 1.
    if (which.dtype().kind() != 'i' && which.dtype().kind() != 'u')
        throw py::type_error(std::string("give a boolean mask or integer indices of the layer's ") + what);
    // Widened to signed 64 bits so that a negative index is still negative when it is tested. A
    // cast straight to an unsigned type would turn -1 into a large number.
    auto numbers = py::array_t<int64_t, py::array::forcecast>(which);
    if (numbers.ndim() != 1) usage("indices come in a flat array");
    for (py::ssize_t i = 0; i < numbers.shape(0); ++i) {
        int64_t index = numbers.at(i);
        // Negative indices do not count from the end as they do in Python. In a layer of 4
        // elements, 0 to 3 pass, and both 4 and -1 are refused.
        if (index < 0 || static_cast<size_t>(index) >= count)
            usage("index " + std::to_string(index) + " is past the layer's " + std::to_string(count) + " " + what);
        // Order and duplicates are kept; the caller sets flags to a fixed value, so a repeated
        // index changes nothing more.
        indices.push_back(static_cast<uint32_t>(index));
    }
    return indices;
}

// Returns a reference, so that markChosen can assign through it. The overloads let one template
// serve points and polygons: the index type of the layer's list picks which storage is meant.
bool &selectedFlag(modeller::Scene &scene, modeller::PointIndex point)
{
    return scene.point(point).selected;
}

bool &selectedFlag(modeller::Scene &scene, modeller::PolygonIndex polygon)
{
    return scene.polygon(polygon).selected;
}

// Selects (or deselects) the layer's points or polygons that a mask or indices choose.
template <typename Index>
void markChosen(const PyLayer &layer, std::vector<Index> modeller::Layer::*kind, const py::object &which,
                const char *what, bool selected)
{
    // Held through the call to `chosen`, which runs Python code and may let another thread in. The
    // layer's list and the scene referred to below must stay as they are meanwhile.
    Quick quick(*layer.object);
    const std::vector<Index> &elements = layer.object->layer(layer.number).*kind;
    modeller::Scene &scene = layer.object->host()->scene;
    // `chosen` finishes before the first flag is written, so one bad index leaves the whole
    // selection as it was. The flags are set directly in the scene and not by a step, so this adds
    // nothing for undo to take back. Views of `selected` show the new flags at once, since they
    // read the same memory.
    for (uint32_t i : chosen(which, elements.size(), what))
        selectedFlag(scene, elements[i]) = selected;
}

py::object jsonValue(const std::string &text)
{
    return py::module_::import("json").attr("loads")(text);
}

// Raises the exception of tessivane.errors that the exit status names.
void raiseFault(const scripting::ScriptFault &fault)
{
    // Imported when a fault is raised, not when the extension loads, so that loading this
    // extension does not depend on that module.
    py::module_ errors = py::module_::import("tessivane.errors");
    py::object error;
    // The three groups of statuses differ in what their exceptions are given: a file error gets
    // errno, message and path; a usage error the message alone; the rest the message, the step and
    // the status. An errno of 0 and an empty path become None.
    if (fault.status == engine::kExitFile) {
        py::object number = fault.systemError ? py::object(py::int_(fault.systemError)) : py::object(py::none());
        py::object path = fault.path.empty() ? py::object(py::none()) : py::object(py::str(fault.path));
        error = errors.attr("FileError")(number, fault.message, path);
    } else if (fault.status == engine::kExitUsage) {
        error = errors.attr("UsageError")(fault.message);
    } else {
        py::object step = fault.stepJson.empty() ? py::object(py::none()) : jsonValue(fault.stepJson);
        // A status not named in this chain becomes StepFailed. The status is passed along as well,
        // so a script can still tell such failures apart.
        const char *kind = fault.status == engine::kExitNoAnswer         ? "NoAnswerError"
                           : fault.status == engine::kExitNothingSelected ? "NothingSelected"
                           : fault.status == engine::kExitFileLacks       ? "FileLacks"
                                                                       : "StepFailed";
        error = errors.attr(kind)(fault.message, step, fault.status);
    }
    // Sets the finished instance as the current Python error under its own type. pybind11 expects
    // a translator to leave the error set in this way.
    PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
}

// Builds Python objects, so it must run with the GIL held, after withoutGil has returned. A tag
// change has no map, which shows as None in place of a name.
py::object stepObject(const scripting::StepResult &step)
{
    py::module_ types = py::module_::import("tessivane.steps");
    py::list changes;
    for (const modeller::EditChange &change : step.changes)
        changes.append(types.attr("Change")(change.isTag ? "tag" : "map", modeller::lwidText(change.type),
                                            change.isTag ? py::object(py::none()) : py::object(py::str(change.map)),
                                            change.mapCreated, change.set, change.removed));
    return types.attr("Step")(step.step, step.status, step.result, step.failure, changes, jsonValue(step.json));
}

// Splits a Python key into its name, which is returned, and its type code, which goes into `type`.
// The tests run from left to right: the items are looked at only once the key is known to be a
// tuple of two. A type that is no code raises a usage fault from codeOf.
std::string mapName(const py::handle &key, uint32_t &type)
{
    if (!py::isinstance<py::tuple>(key) || py::len(key) != 2 || !py::isinstance<py::str>(key[py::int_(0)]) ||
        !py::isinstance<py::str>(key[py::int_(1)]))
        throw py::type_error("a vertex map is named by its type and name, as (\"WGHT\", \"Upper\")");
    type = scripting::codeOf(key[py::int_(0)].cast<std::string>());
    return key[py::int_(1)].cast<std::string>();
}

// A copy of the layer's wrapper under a type of its own, so that Python sees separate classes for
// a layer's points and polygons. The copy carries `owner` along, which views taken through it
// need.
struct PyPoints {
    PyLayer layer;
};

struct PyPolygons {
    PyLayer layer;
};

// Names a map instead of pointing at it, since a step, an edit or an undo can make or remove maps.
// Type and name together are the key; maps of different types may share a name.
struct PyVMap {
    std::shared_ptr<ScriptedObject> object;
    uint32_t type;
    std::string name;
};

// Searches afresh at each use, so a wrapper whose map was undone raises a usage error. It takes no
// lock: the caller must hold one, and the reference is good only until that lock is released.
modeller::VMap &findMap(PyVMap &map)
{
    modeller::Host &host = *map.object->host();
    modeller::VMap *found = host.scene.findVMap(host.currentObject, map.type, map.name);
    if (!found) usage("the object has no vertex map " + modeller::lwidText(map.type) + " \"" + map.name + "\"");
    return *found;
}

// The order of the fields matters. Members are destroyed last to first, so the ScriptEdit goes
// before the shared pointer that may be the last to hold the object it refers to. A null `edit`
// means that the edit is finished.
struct PyEdit {
    std::shared_ptr<ScriptedObject> object;
    std::unique_ptr<scripting::ScriptEdit> edit;
};

// ScriptFaults raised as the exceptions of tessivane.errors.
void translateFaults()
{
    // A null pointer leaves nothing to translate. An exception of another type escapes the catch,
    // and pybind11 then offers it to its other translators, which is how type errors and Python
    // errors keep their own kinds.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const scripting::ScriptFault &fault) {
            raiseFault(fault);
        }
    });
}

void bindFunctions(py::module_ &m)
{
    m.def("default_module", &defaultModulePath,
          "Where a session looks for Tessivane.p: $TESSIVANE_MODULE, or beside this extension.");
    m.def("code", &scripting::codeOf, py::arg("text"), "The number of a four-letter code, as polygon types hold it.");
    m.def(
        "run_batch_file",
        [](const std::string &path, const std::vector<std::string> &words, const std::string &outDir,
           const std::string &module) {
            std::string report, err;
            int status = 0;
            {
                // The inner block ends before the tuple is made: Python objects may be created
                // only once the GIL is back. The report and the error text are filled as C++
                // strings, which need no GIL.
                py::gil_scoped_release release;
                status = scripting::runBatchFile(path, words, outDir, module, report, err);
            }
            return py::make_tuple(status, report, err);
        },
        py::arg("path"), py::arg("words"), py::arg("out_dir"), py::arg("module"),
        "Runs one file as a batch runs each, in this process: (exit status, its JSON report, error text).");
}

// Every class is declared before any method, so that signatures name the Python types.
struct Classes {
    py::class_<ViewBase> viewBase;
    py::class_<PyObject_> object;
    py::class_<PyLayer> layer;
    py::class_<PyPoints> points;
    py::class_<PyPolygons> polygons;
    py::class_<PyVMap> vMap;
    py::class_<PyEdit> edit;
};

// The braces fill Classes in the order of its fields, so a new class has to be put in the same
// place in both. Session is not among them: it is bound whole in bindSession, after these, when
// the Object its `open` returns is already known.
Classes declareClasses(py::module_ &m)
{
    return {
        py::class_<ViewBase>(m, "ViewBase", "What a view's memory belongs to; it keeps the object alive."),
        py::class_<PyObject_>(m, "Object", "An object read from a file, in a scene of its own."),
        py::class_<PyLayer>(m, "Layer", "A layer of an object."),
        py::class_<PyPoints>(m, "Points", "A layer's points: attributes are read-only views, methods give copies."),
        py::class_<PyPolygons>(m, "Polygons",
                               "A layer's polygons: attributes are read-only views, methods give copies."),
        py::class_<PyVMap>(m, "VMap", "A vertex map of an object."),
        py::class_<PyEdit>(m, "Edit", "The script's own edit of an object; every change is kept or none."),
    };
}

void bindViewBase(py::class_<ViewBase> &c)
{
    c
        .def_property_readonly(
            "object", [](const ViewBase &base) { return base.object; }, "The object the view was taken of.");
}

void bindSession(py::module_ &m)
{
    py::class_<PySession>(m, "Session",
                          "The loaded module: one per process. Its objects share the module's state, as the "
                          "modeller's do (a colour map chosen for one is there for the next).")
        .def(py::init([](std::optional<std::string> module) {
                 // The default path is worked out here, at the call, so TESSIVANE_MODULE may be
                 // set after the import. The constructor throws while another session is open in
                 // the process, and no Python Session comes into being then.
                 return PySession{std::make_shared<scripting::Session>(module.value_or(defaultModulePath()))};
             }),
             py::arg("module") = py::none(),
             "Loads Tessivane.p from `module`, $TESSIVANE_MODULE or beside the package.")
        .def("__enter__", [](py::object self) { return self; })
        .def(
            "__exit__", [](PySession &s, py::args) { s.session->close(); }, "Closes the session.")
        .def(
            "close", [](PySession &s) { s.session->close(); }, "Unloads the module; its objects can no longer run.")
        .def_property_readonly(
            "module", [](const PySession &s) { return s.session->modulePath(); }, "The path of the loaded module.")
        .def_property_readonly(
            "closed", [](const PySession &s) { return !s.session->isOpen(); }, "Whether the session is closed.")
        .def(
            "open",
            [](PySession &s, const std::filesystem::path &path, bool page) {
                // A lambda called on the spot, to bound the time without the GIL to the reading of
                // the file. No object lock is needed, since no other thread can know the object
                // yet. The wrapper is made below, with the GIL back.
                auto object = [&] {
                    py::gil_scoped_release release;
                    return std::make_shared<ScriptedObject>(s.session, path.string(), page);
                }();
                return PyObject_{object};
            },
            py::arg("path"), py::kw_only(), py::arg("page") = false,
            "Reads an object file into a scene of its own. With page=True its steps list every element they\n"
            "change, as those of `tessivane run --view` do, so that write_view can show them.")
        .def("__reduce__", [](const PySession &) -> py::object { throw py::type_error(std::string("a Session") + kNoPickle); });
}

// What it holds: its layers, which elements are in which, and the foreground.
void bindObjectLayers(py::class_<PyObject_> &c)
{
    c
        .def_property_readonly(
            "path", [](PyObject_ &o) { return o.object->path(); }, "The file it was read from.")
        .def_property_readonly(
            "layers",
            [](PyObject_ &o) {
                Quick quick(*o.object);
                std::vector<int> numbers;
                for (const modeller::Layer &layer : o.object->object().layers)
                    numbers.push_back(layer.number + 1);
                return numbers;
            },
            "The layer numbers, from 1, in the file's order.")
        .def_property_readonly(
            "point_layers",
            [](py::object self) {
                PyObject_ &o = self.cast<PyObject_ &>();
                Quick quick(*o.object);
                const modeller::Scene &scene = o.object->host()->scene;
                const uint32_t count = scene.pointCount();
                // Point 0 exists only when the count is not 0, so its address is taken on that
                // condition. The values count places in `layers`, not layer numbers: when `layers`
                // is [1, 3], a value of 1 means layer 3.
                return layerOfEach(self, count ? &scene.point(modeller::PointIndex{0}).layer : nullptr, sizeof(modeller::PointData), count);
            },
            "(n,) uint32: for each of the object's points, by the numbers edits and maps use, the index in\n"
            "`layers` of the layer it is in; a read-only view.")
        .def_property_readonly(
            "polygon_layers",
            [](py::object self) {
                PyObject_ &o = self.cast<PyObject_ &>();
                Quick quick(*o.object);
                const modeller::Scene &scene = o.object->host()->scene;
                const uint32_t count = scene.polygonCount();
                return layerOfEach(self, count ? &scene.polygon(modeller::PolygonIndex{0}).layer : nullptr, sizeof(modeller::PolygonData),
                                   count);
            },
            "(n,) uint32: for each of the object's polygons, by the object's numbers, the index in `layers`\n"
            "of the layer it is in; a read-only view.")
        .def(
            "layer",
            [](py::object self, int number) {
                PyObject_ &o = self.cast<PyObject_ &>();
                Quick quick(*o.object);
                // Called for its check alone: it throws when there is no such layer, so a wrong
                // number is reported here and not at the first use of the returned Layer.
                o.object->layer(number);
                return PyLayer{o.object, self, number};
            },
            py::arg("number"), "The layer of that number, from 1, as --layer counts.")
        .def_property(
            "foreground",
            [](PyObject_ &o) {
                Quick quick(*o.object);
                return o.object->foreground();
            },
            [](PyObject_ &o, const std::vector<int> &numbers) {
                Quick quick(*o.object);
                o.object->setForeground(numbers);
            },
            "The foreground layers, as --layer sets them.");
}

// The selection and the steps, as the program takes them.
void bindObjectSteps(py::class_<PyObject_> &c)
{
    c
        .def(
            "select",
            [](PyObject_ &o, const std::string &selector) {
                Quick quick(*o.object);
                // Goes through the step runner, so the selector has the program's own grammar and
                // a bad one raises. Unlike `steps`, it holds the GIL: a busy object raises at once
                // instead of being waited for.
                o.object->run({"--select", selector}, false);
            },
            py::arg("selector"), "Adds to the selection, as --select: pol:all, pol:type=BONE, pnt:0-3, none ...")
        .def(
            "deselect",
            [](PyObject_ &o, const std::string &selector) {
                Quick quick(*o.object);
                o.object->run({"--deselect", selector}, false);
            },
            py::arg("selector"), "Removes from the selection, as --deselect.")
        .def(
            "steps",
            [](PyObject_ &o, const std::vector<std::string> &words, bool check) {
                // `check` is the opposite of the runner's keepGoing: with check on, the first
                // failure throws and no list comes back. The results arrive as C++ values and
                // become Python objects below, with the GIL held again.
                auto steps = withoutGil(*o.object, [&] { return o.object->run(words, !check); });
                py::list result;
                for (const auto &step : steps)
                    result.append(stepObject(step));
                return result;
            },
            py::arg("words"), py::arg("check") = true,
            "Takes steps as `tessivane run FILE WORDS...` does; one change to undo. A failed step raises "
            "StepFailed and leaves the object as it was, unless check is False.")
        .def(
            "run",
            [](PyObject_ &o, const std::string &command, std::optional<std::string> argument,
               const std::vector<std::string> &answers, bool check) {
                std::vector<std::string> words;
                // Every answer becomes a pair of words ahead of the command. Answers "a" and "b"
                // for the command Cut with the argument 5 give: --answer a --answer b Cut=5.
                for (const std::string &answer : answers) {
                    words.push_back("--answer");
                    words.push_back(answer);
                }
                // A leading dash would make the runner read the name as an option, and an equals
                // sign would split it into a command and an argument. The size is tested first, so
                // that the first character exists when it is read.
                if (command.empty() || command[0] == '-' || command.find('=') != std::string::npos)
                    usage("\"" + command + "\" is no command name; its argument goes in `argument`");
                // None and an empty string differ: without an argument the word is the bare
                // command, with an empty one it ends in an equals sign.
                words.push_back(argument ? command + "=" + *argument : command);
                auto steps = withoutGil(*o.object, [&] { return o.object->run(words, !check); });
                // The words hold a single command, so its step is the first.
                return stepObject(steps.front());
            },
            py::arg("command"), py::arg("argument") = py::none(), py::kw_only(),
            py::arg("answers") = std::vector<std::string>{}, py::arg("check") = true,
            "Runs one command with its argument and its panels' answers (the --answer grammar) and returns its "
            "step. A failed step raises StepFailed and leaves the object as it was, unless check is False.");
}

// Its edits, undo, its outputs and its maps.
void bindObjectChanges(py::class_<PyObject_> &c)
{
    c
        .def(
            "edit",
            [](PyObject_ &o) {
                // Covers only the opening of the edit. The lock is not held for the length of the
                // with block; each setter and `__exit__` takes it again, so the block can still
                // read the object's layers and views.
                Quick quick(*o.object);
                return PyEdit{o.object, std::make_unique<scripting::ScriptEdit>(*o.object)};
            },
            "The script's own edit, as a with block: one change to undo, or none when the block raises.")
        .def(
            "undo",
            [](PyObject_ &o) { withoutGil(*o.object, [&] { o.object->undo(); }); },
            "Takes back the last kept change: a command's run or an edit.")
        .def_property_readonly(
            "undo_depth", [](PyObject_ &o) { return o.object->undoDepth(); }, "How many changes undo can take back.")
        .def(
            "write",
            [](PyObject_ &o, const std::filesystem::path &path) {
                // The path is turned into a string and used inside the call without the GIL, which
                // is fine because it is already a C++ path and no longer a Python object.
                withoutGil(*o.object, [&] { o.object->write(path.string()); });
            },
            py::arg("path"), "Writes the object as -o does: to a temporary file renamed into place.")
        .def(
            "write_view",
            [](PyObject_ &o, const std::filesystem::path &page) {
                withoutGil(*o.object, [&] { o.object->writePage(page.string()); });
            },
            py::arg("page"), "Writes the page of the object, with its kept steps as the run: of an object opened with\n"
                             "page=True.")
        .def_property_readonly(
            "report",
            [](PyObject_ &o) {
                Quick quick(*o.object);
                return jsonValue(o.object->reportJson());
            },
            "The run so far as `run --json` gives a file's object.")
        .def_property_readonly(
            "vmaps",
            [](py::object self) {
                PyObject_ &o = self.cast<PyObject_ &>();
                Quick quick(*o.object);
                // A snapshot of the maps present now: one made later appears when the property is
                // read again. Each entry holds only the type and the name, so it finds its map by
                // findMap when used.
                py::dict maps;
                const modeller::Host &host = *o.object->host();
                for (const modeller::VMap &map : host.scene.object(host.currentObject).vmaps)
                    maps[py::make_tuple(modeller::lwidText(map.type), map.name)] = PyVMap{o.object, map.type, map.name};
                // The proxy blocks assignment, which would otherwise seem to add a map while
                // changing nothing but this temporary dict.
                return py::module_::import("types").attr("MappingProxyType")(maps);
            },
            "The vertex maps by (type, name), as a read-only mapping.")
        .def("__reduce__", [](const PyObject_ &) -> py::object { throw py::type_error(std::string("an Object") + kNoPickle); });
}

void bindObject(py::class_<PyObject_> &c)
{
    bindObjectLayers(c);
    bindObjectSteps(c);
    bindObjectChanges(c);
}

void bindLayer(py::class_<PyLayer> &c)
{
    c
        .def_property_readonly(
            "number", [](const PyLayer &l) { return l.number; }, "Its number, from 1.")
        .def_property_readonly(
            "name",
            [](PyLayer &l) {
                Quick quick(*l.object);
                // The lambda returns a std::string by value, so the name is copied before the lock
                // is released.
                return l.object->layer(l.number).name;
            },
            "Its name.")
        .def_property_readonly(
            "points", [](const PyLayer &l) { return PyPoints{l}; }, "Its points.")
        .def_property_readonly(
            "polygons", [](const PyLayer &l) { return PyPolygons{l}; }, "Its polygons.")
        .def("__reduce__",
             [](const PyLayer &) -> py::object { throw py::type_error(std::string("a Layer") + kNoPickle); });
}

void bindPoints(py::class_<PyPoints> &c)
{
    c
        .def("__len__",
             [](PyPoints &p) {
                 Quick quick(*p.layer.object);
                 return p.layer.object->layer(p.layer.number).points.size();
             })
        .def_property_readonly(
            "positions",
            [](PyPoints &p) { return pointField(p.layer, &modeller::PointData::position, py::dtype::of<float>(), 3); },
            "(n, 3) float32: where the points are; a read-only view.")
        .def_property_readonly(
            "selected",
            [](PyPoints &p) { return pointField(p.layer, &modeller::PointData::selected, py::dtype::of<bool>(), 1); },
            "(n,) bool: which points are selected; a read-only view that follows the selection.")
        .def(
            "ids",
            [](PyPoints &p) {
                // These numbers, and not places within the layer, are what edits take. In a layer
                // whose first point is number 100, index 0 of a view belongs to point 100.
                Quick quick(*p.layer.object);
                return numbersOf(p.layer.object->layer(p.layer.number).points);
            },
            "The object's numbers of the layer's points, which edits and maps use; a copy.")
        .def(
            "select",
            [](PyPoints &p, const py::object &which) {
                // markChosen takes the object's lock itself, so none is taken here; a second
                // attempt by the same thread on the mutex would not be allowed.
                markChosen(p.layer, &modeller::Layer::points, which, "points", true);
            },
            py::arg("which"), "Selects the points of a boolean mask over the layer's points, or of their indices.")
        .def(
            "deselect",
            [](PyPoints &p, const py::object &which) {
                markChosen(p.layer, &modeller::Layer::points, which, "points", false);
            },
            py::arg("which"), "Deselects the points of a mask or of their indices.")
        .def("__reduce__",
             [](const PyPoints &) -> py::object { throw py::type_error(std::string("Points") + kNoPickle); });
}

// The polygons' read-only views.
void bindPolygonViews(py::class_<PyPolygons> &c)
{
    c
        .def("__len__",
             [](PyPolygons &p) {
                 Quick quick(*p.layer.object);
                 return p.layer.object->layer(p.layer.number).polygons.size();
             })
        .def_property_readonly(
            "types",
            [](PyPolygons &p) { return polygonField(p.layer, &modeller::PolygonData::type, py::dtype::of<uint32_t>()); },
            "(n,) uint32: each polygon's type code (tessivane.code(\"FACE\")); a read-only view.")
        .def_property_readonly(
            "flags",
            [](PyPolygons &p) { return polygonField(p.layer, &modeller::PolygonData::flags, py::dtype::of<uint16_t>()); },
            "(n,) uint16: the flag bits the file gave each polygon; a read-only view.")
        .def_property_readonly(
            "corner_counts",
            [](PyPolygons &p) {
                // polygonField takes the lock, as it does for the other views bound here, so these
                // lambdas take none.
                return polygonField(p.layer, &modeller::PolygonData::cornerCount, py::dtype::of<uint32_t>());
            },
            "(n,) uint32: how many corners each polygon has; a read-only view.")
        .def_property_readonly(
            "selected",
            [](PyPolygons &p) { return polygonField(p.layer, &modeller::PolygonData::selected, py::dtype::of<bool>()); },
            "(n,) bool: which polygons are selected; a read-only view that follows the selection.");
}

// The copies of the polygons' numbers and tags, and their selection.
void bindPolygonCopies(py::class_<PyPolygons> &c)
{
    c
        .def(
            "ids",
            [](PyPolygons &p) {
                Quick quick(*p.layer.object);
                return numbersOf(p.layer.object->layer(p.layer.number).polygons);
            },
            "The object's numbers of the layer's polygons, which edits use; a copy.")
        .def(
            "corner_points",
            [](PyPolygons &p) {
                Quick quick(*p.layer.object);
                const modeller::Scene &scene = p.layer.object->host()->scene;
                const auto &polygons = p.layer.object->layer(p.layer.number).polygons;
                // One flat list for all polygons: with 3 and 4 corners it holds 7 numbers, the
                // first 3 for the first polygon. Running sums of corner_counts give the places to
                // split it. Points shared by polygons appear once for each corner that uses them.
                std::vector<modeller::PointIndex> points;
                for (modeller::PolygonIndex polygon : polygons)
                    for (uint32_t corner = 0; corner < scene.polygon(polygon).cornerCount; ++corner)
                        points.push_back(scene.cornerPoint(polygon, corner));
                return numbersOf(points);
            },
            "The object's point numbers of every polygon's corners in order, one run per polygon (corner_counts "
            "long); a copy.")
        .def(
            "tag",
            [](PyPolygons &p, const std::string &type) {
                Quick quick(*p.layer.object);
                // Read before the loop, so a malformed type raises even for a layer without
                // polygons.
                uint32_t code = scripting::codeOf(type);
                modeller::Scene &scene = p.layer.object->host()->scene;
                py::list texts;
                for (modeller::PolygonIndex polygon : p.layer.object->layer(p.layer.number).polygons) {
                    // Null when the polygon has no tag of this type. It becomes an empty string,
                    // which keeps the array one entry per polygon and in line with `ids`.
                    const char *text = scene.tagText(polygon, code);
                    texts.append(py::str(text ? text : ""));
                }
                // Asking for text by name lets numpy size the entries to the longest string, and
                // gives a text array for an empty list too, where numpy would otherwise choose
                // floats.
                return py::module_::import("numpy").attr("array")(texts, py::str("U"));
            },
            py::arg("type"), "Each polygon's tag of that type (SURF, PART, ...) as text, \"\" where it has none; a copy.")
        .def(
            "select",
            [](PyPolygons &p, const py::object &which) {
                markChosen(p.layer, &modeller::Layer::polygons, which, "polygons", true);
            },
            py::arg("which"), "Selects the polygons of a boolean mask over the layer's polygons, or of their indices.")
        .def(
            "deselect",
            [](PyPolygons &p, const py::object &which) {
                markChosen(p.layer, &modeller::Layer::polygons, which, "polygons", false);
            },
            py::arg("which"), "Deselects the polygons of a mask or of their indices.")
        .def("__reduce__",
             [](const PyPolygons &) -> py::object { throw py::type_error(std::string("Polygons") + kNoPickle); });
}

void bindPolygons(py::class_<PyPolygons> &c)
{
    bindPolygonViews(c);
    bindPolygonCopies(c);
}

void bindVMap(py::class_<PyVMap> &c)
{
    c
        .def_property_readonly(
            "type", [](const PyVMap &v) { return modeller::lwidText(v.type); }, "Its type code, as WGHT.")
        .def_property_readonly(
            "name", [](const PyVMap &v) { return v.name; }, "Its name.")
        .def_property_readonly(
            "dimension",
            [](PyVMap &v) {
                Quick quick(*v.object);
                return findMap(v).dimension;
            },
            "How many floats a value holds.")
        .def(
            "point_values",
            [](PyVMap &v, std::optional<int> layer) {
                // Held to the end of the method: `map` refers into the scene, and the value
                // pointers read below belong to it.
                Quick quick(*v.object);
                modeller::VMap &map = findMap(v);
                const modeller::Object &object = v.object->object();
                std::vector<modeller::PointIndex> points;
                std::vector<float> values;
                // Gathers from one layer into both lists together, so that entry i of `points`
                // goes with the i-th group of `map.dimension` floats in `values`. A point without
                // a value adds to neither, so the result can be shorter than the layer.
                auto take = [&](const modeller::Layer &from) {
                    for (modeller::PointIndex point : from.points)
                        if (const float *value = map.pointValue(point)) {
                            points.push_back(point);
                            values.insert(values.end(), value, value + map.dimension);
                        }
                };
                if (layer) take(v.object->layer(*layer));
                else
                    for (const modeller::Layer &each : object.layers)
                        take(each);
                py::ssize_t count = static_cast<py::ssize_t>(points.size());
                py::array_t<uint32_t> numbers = numbersOf(points);
                // Three points of a map with 2 floats give 6 gathered floats and the shape (3, 2).
                // The array is stored row by row, the order in which they were gathered, so one
                // straight copy fills it.
                py::array_t<float> data({count, static_cast<py::ssize_t>(map.dimension)});
                std::copy(values.begin(), values.end(), data.mutable_data());
                // Drops the second dimension of length 1: 3 points give (3,) instead of (3, 1).
                if (map.dimension == 1) data = data.attr("reshape")(count);
                return py::make_tuple(numbers, data);
            },
            py::arg("layer") = py::none(),
            "(points, values): the object's numbers of the points that have a value, of one layer or all, and "
            "their values ((n,) for one float, (n, d) otherwise); copies.")
        .def("__reduce__",
             [](const PyVMap &) -> py::object { throw py::type_error(std::string("a VMap") + kNoPickle); });
}

void bindEdit(py::class_<PyEdit> &c)
{
    c
        .def("__enter__", [](py::object self) { return self; })
        .def(
            "__exit__",
            [](PyEdit &e, py::object type, py::args) {
                // False once the edit is finished, so leaving a second time does nothing.
                if (e.edit) {
                    Quick quick(*e.object);
                    // Python passes None as the type when the block ended normally, so that keeps
                    // the edit and an exception plays it back.
                    e.edit->finish(type.is_none());
                    // Marks the edit finished; the setters test for this and raise a usage error
                    // afterwards.
                    e.edit.reset();
                }
                // A false result tells Python to let an exception from the block go on to the
                // caller.
                return false;
            },
            py::arg("type"), "Keeps the edit, or plays it back when the block raised.")
        .def(
            "set_point_values",
            [](PyEdit &e, py::handle map, const py::object &points, const py::object &values) {
                if (!e.edit) usage("the edit is finished");
                uint32_t type = 0;
                std::string name = mapName(map, type);
                auto numbers = py::array_t<int64_t, py::array::forcecast>(points);
                // The row-by-row layout is forced because setPointValues reads a plain run of
                // `dimension` floats per point. An array that is transposed or strided is copied
                // into that order here; one that already fits is used as it is.
                auto floats = py::array_t<float, py::array::c_style | py::array::forcecast>(values);
                if (numbers.ndim() != 1) usage("the points come in a flat array");
                py::ssize_t count = numbers.shape(0);
                // A flat array means one float per point, a table its number of columns; other
                // shapes get -1 and are refused below. For 4 points, (4,) gives 1 and (4, 3) gives
                // 3.
                int dimension = floats.ndim() == 1 ? 1 : floats.ndim() == 2 ? static_cast<int>(floats.shape(1)) : -1;
                // The dimension is tested first, so the row count is read only when there is a
                // first axis to read it from.
                if (dimension < 0 || floats.shape(0) != count)
                    usage("the values need one row per point: " + std::to_string(count) + " points, values of shape (" +
                          std::to_string(floats.ndim() ? floats.shape(0) : 0) + (floats.ndim() > 1 ? ", ..." : "") +
                          ")");
                std::vector<uint32_t> ids;
                for (py::ssize_t i = 0; i < count; ++i) {
                    int64_t id = numbers.at(i);
                    // Makes sure that the narrowing to 32 bits below changes no number: without
                    // it, 4294967296 would turn into point 0. Whether the object has such a point
                    // is not tested here.
                    if (id < 0 || id > UINT32_MAX) usage("the object has no point " + std::to_string(id));
                    ids.push_back(static_cast<uint32_t>(id));
                }
                // Taken after the arguments are converted, so the object is not held while numpy
                // reads the script's data. `floats` owns the memory behind the pointer passed
                // below and lives until the method returns.
                Quick quick(*e.object);
                e.edit->setPointValues(type, name, ids, floats.data(), dimension);
            },
            py::arg("map"), py::arg("points"), py::arg("values"),
            "Sets the values of a vertex map, named by (type, name), on the object's points (made when missing).")
        .def(
            "set_polygon_tags",
            [](PyEdit &e, const std::string &type, const py::object &polygons, const std::vector<std::string> &texts) {
                if (!e.edit) usage("the edit is finished");
                auto numbers = py::array_t<int64_t, py::array::forcecast>(polygons);
                // Texts and polygons are matched by position, so the counts must be equal. The
                // test for a flat array comes first, since a scalar has no length to compare.
                if (numbers.ndim() != 1 || static_cast<size_t>(numbers.shape(0)) != texts.size())
                    usage("one text per polygon: " + std::to_string(numbers.ndim() ? numbers.shape(0) : 0) +
                          " polygons, " + std::to_string(texts.size()) + " texts");
                std::vector<uint32_t> ids;
                for (py::ssize_t i = 0; i < numbers.shape(0); ++i) {
                    // Read as signed 64 bits and tested before narrowing, as for points, so -1 is
                    // reported as -1 and not as a large polygon number.
                    int64_t id = numbers.at(i);
                    if (id < 0 || id > UINT32_MAX) usage("the object has no polygon " + std::to_string(id));
                    ids.push_back(static_cast<uint32_t>(id));
                }
                Quick quick(*e.object);
                // The type is decoded on the way into the edit, so a malformed one raises before
                // setPolygonTags is entered.
                e.edit->setPolygonTags(scripting::codeOf(type), ids, texts);
            },
            py::arg("type"), py::arg("polygons"), py::arg("texts"),
            "Sets a tag of the object's polygons from text (SURF, PART, ...).")
        .def("__reduce__",
             [](const PyEdit &) -> py::object { throw py::type_error(std::string("an Edit") + kNoPickle); });
}

}  // namespace

// The name here must match the extension's file name, since Python looks up the initialising
// function by it.
PYBIND11_MODULE(_tessivane, m)
{
    m.doc() = "The modeller and the module's commands, with the program's own step runner.";
    translateFaults();
    bindFunctions(m);
    // Must come before the bind functions: pybind11 writes a method's signature when the method is
    // defined, and a class not yet declared would show there under its C++ name.
    Classes classes = declareClasses(m);
    bindViewBase(classes.viewBase);
    bindSession(m);
    bindObject(classes.object);
    bindLayer(classes.layer);
    bindPoints(classes.points);
    bindPolygons(classes.polygons);
    bindVMap(classes.vMap);
    bindEdit(classes.edit);
}
