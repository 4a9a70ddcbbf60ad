/*
 * Decides whether two paths lead to one file by reducing each to an absolute name with its
 * symlinks followed.
 */
#include "modeller/io/file_identity.h"

#include <filesystem>

namespace modeller {

namespace fs = std::filesystem;

std::string resolvedFileName(const std::string &path)
{
    std::error_code fault;
    fs::path named = fs::absolute(path, fault);
    if (fault) return path;

    // the links of the last component, as the output follows them
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(named, fault)); ++hops) {
        fs::path link = fs::read_symlink(named, fault);
        if (fault) break;
        // A relative link counts from the folder that holds it: /a/b linking to c/d becomes
        // /a/c/d.
        named = link.is_absolute() ? link : named.parent_path() / link;
    }
    fs::path resolved = fs::weakly_canonical(named, fault);
    return (fault ? named.lexically_normal() : resolved).string();
}

bool nameOneFile(const std::string &a, const std::string &b)
{
    std::error_code fault;
    // equivalent needs files that exist; the resolved names also match two spellings of one not
    // yet made.
    return a == b || fs::equivalent(a, b, fault) || resolvedFileName(a) == resolvedFileName(b);
}

}  // namespace modeller
