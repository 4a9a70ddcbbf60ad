// Set_NORM over every quad of the reference grid, through the loaded module with the host's calls
// included, next to OpenMesh's update_normals() on the same mesh, timed in the same iterations.
// Set_NORM's result is a normal per corner, which is what OpenMesh's halfedge normals are, so the
// OpenMesh mesh asks for face, vertex and halfedge normals ("openmesh"); the face and vertex
// normals alone are timed too ("openmesh_points"), the lighter half of the same work.
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <benchmark/benchmark.h>

#include <vector>

#include "commands.h"
#include "compare.h"
#include "reference_benchmarks.h"

namespace bench {

namespace {

using OpenMeshGrid = OpenMesh::PolyMesh_ArrayKernelT<>;

// The scene's points in their order and its polygons with the same corners.
void buildOpenMesh(const modeller::Scene &scene, OpenMeshGrid &mesh)
{
    mesh.reserve(scene.pointCount(), size_t(scene.pointCount()) + scene.polygonCount(), scene.polygonCount());
    std::vector<OpenMesh::VertexHandle> vertices;
    vertices.reserve(scene.pointCount());
    for (modeller::PointIndex point{0}; indexValue(point) < scene.pointCount(); ++point) {
        const modeller::Vec3f &at = scene.point(point).position;
        vertices.push_back(mesh.add_vertex(OpenMeshGrid::Point(at.x, at.y, at.z)));
    }
    std::vector<OpenMesh::VertexHandle> corners;
    for (modeller::PolygonIndex polygon{0}; indexValue(polygon) < scene.polygonCount(); ++polygon) {
        corners.clear();
        for (uint32_t corner = 0; corner < scene.polygon(polygon).cornerCount; ++corner)
            corners.push_back(vertices[indexValue(scene.cornerPoint(polygon, corner))]);
        mesh.add_face(corners);
    }
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.request_halfedge_normals();
}

void setNormAgainstOpenMesh(benchmark::State &state, ReferenceFiles &files)
{
    std::string error;
    std::string path = files.file(static_cast<int>(state.range(0)), error);
    auto module = path.empty() ? nullptr : shippedModule(error);
    auto source = module ? loadedHost(path, error) : nullptr;
    if (!source) {
        state.SkipWithError(error.c_str());
        return;
    }
    OpenMeshGrid mesh;
    buildOpenMesh(source->scene, mesh);
    if (mesh.n_faces() != source->scene.polygonCount()) {
        state.SkipWithError("OpenMesh took another number of faces");
        return;
    }
    source.reset();

    double ours = 0, anchor = 0, pointsOnly = 0;
    for (auto _ : state) {
        // each run makes the new map "Smooth" on a fresh copy of the file, as the command line would
        auto host = loadedHost(path, error);
        bool ran = false;
        double seconds = host ? secondsOf([&] { ran = runCommand(*host, *module, "Set_NORM", "Smooth", error); }) : 0;
        if (!ran || host->changes.empty()) {
            state.SkipWithError(ran ? "Set_NORM changed nothing" : error.c_str());
            break;
        }
        anchor += secondsOf([&] { mesh.update_normals(); });
        pointsOnly += secondsOf([&] {
            mesh.update_face_normals();
            mesh.update_vertex_normals();
        });
        benchmark::DoNotOptimize(mesh.normal(OpenMesh::VertexHandle(0)));
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    reportAgainst(state, "openmesh", ours, anchor);
    reportAgainst(state, "openmesh_points", ours, pointsOnly);
}

}  // namespace

void registerOpenMeshNormals(ReferenceFiles &files)
{
    registerComparison("setNormAgainstOpenMesh", files, setNormAgainstOpenMesh);
}

}  // namespace bench
