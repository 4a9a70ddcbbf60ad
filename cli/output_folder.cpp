/*
 * Tests an output path against the file system without creating or opening anything: the path
 * itself first, then the folder that would hold it, with a separate reason for each refusal.
 */
#include "output_folder.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {

namespace fs = std::filesystem;

bool outputFolderUsable(const std::string &output, std::string &error)
{
    std::error_code fault;
    const fs::path path(output);
    if (fs::is_directory(path, fault)) {
        error = "cannot write " + output + ": it is a folder";
        return false;
    }
    // A bare name such as out.lwo has no parent path, so the current folder is tested in its
    // place; a/out.lwo has a tested.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::file_status status = fs::status(folder, fault);
    if (!fs::exists(status)) {
        error = "cannot write " + output + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (!fs::is_directory(status)) {
        error = "cannot write " + output + ": " + folder.string() + " is no folder";
        return false;
    }
#ifdef _WIN32
    bool writable = _access(folder.string().c_str(), 2) == 0;
#else
    bool writable = access(folder.c_str(), W_OK) == 0;
#endif
    if (!writable) {
        error = "cannot write " + output + ": the folder " + folder.string() + " is not writable";
        return false;
    }
    return true;
}

}  // namespace cli
