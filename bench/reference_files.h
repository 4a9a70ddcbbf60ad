// The reference grids of one benchmark run as LWO2 files in a temporary folder that lives as long
// as the object. Each side's file is written by our own scene and writer when first asked for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modeller/hosting/host.h"

namespace bench {

class ReferenceFiles {
public:
    ReferenceFiles();  // makes the folder; ready() tells whether that worked
    ~ReferenceFiles();
    ReferenceFiles(const ReferenceFiles &) = delete;
    ReferenceFiles &operator=(const ReferenceFiles &) = delete;

    bool ready() const { return !folder_.empty(); }
    // The file of the grid of side x side quads; empty, with the reason in error, when it cannot be written.
    std::string file(int side, std::string &error);
    // A path in the folder for what a benchmark writes.
    std::string scratch(const std::string &name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
    std::vector<std::pair<int, std::string>> files_;  // side, path
};

// A fresh host holding the object of an LWO2 file as `tessivane run FILE --select pol:all` holds
// it: current, its first layer in the foreground, every polygon selected, no journal. Null, with
// the reason in error, when the file cannot be read.
std::unique_ptr<modeller::Host> loadedHost(const std::string &path, std::string &error);

}  // namespace bench
