/*
 * Grids are built and written on the first request for a side, and later requests get the
 * remembered path. Hosts are then loaded from those paths, each call reading the file anew, so
 * changes made in one host don't reach the next.
 */
#include "reference_files.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/object_file.h"
#include "grid.h"
#include "modeller/formats/object_formats.h"

namespace bench {

ReferenceFiles::ReferenceFiles()
{
    std::error_code ignored;
    std::string pattern = (std::filesystem::temp_directory_path(ignored) / "tessivane-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern is the real folder name only on success;
    // otherwise folder_ stays empty.
    if (mkdtemp(pattern.data())) folder_ = pattern;
}

ReferenceFiles::~ReferenceFiles()
{
    std::error_code ignored;
    if (ready()) std::filesystem::remove_all(folder_, ignored);
}

std::string ReferenceFiles::file(int side, std::string &error)
{
    for (const auto &[made, path] : files_)
        if (made == side) return path;
    if (!ready()) {
        error = "no temporary folder for the reference files";
        return {};
    }
    std::string path = scratch("grid-" + std::to_string(side) + ".lwo");
    auto host = referenceGrid(side);
    // A failed write is not remembered, so the next request for this side builds the grid again.
    if (!engine::writeObjectFile(host->scene, 0, path, error)) return {};
    files_.emplace_back(side, path);
    return path;
}

std::unique_ptr<modeller::Host> loadedHost(const std::string &path, std::string &error)
{
    auto host = std::make_unique<modeller::Host>();
    host->journaling = false;
    uint32_t object = 0;
    modeller::ObjectFileError read;
    if (!modeller::readObjectFile(host->scene, path, object, read)) {
        error = read.message();
        return nullptr;
    }
    host->currentObject = object;
    modeller::Object &owner = host->scene.object(object);
    // The foreground becomes layer index 0 alone, or stays empty for an object without layers.
    owner.foreground.clear();
    if (!owner.layers.empty()) owner.foreground.push_back(0);
    for (modeller::PolygonIndex polygon{0}; indexValue(polygon) < host->scene.polygonCount(); ++polygon)
        host->scene.polygon(polygon).selected = true;
    return host;
}

}  // namespace bench
