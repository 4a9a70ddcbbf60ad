#include "modeller/files/file_identity.h"

#include <filesystem>

#include "modeller/files/file_system.h"

namespace modeller {

namespace fs = std::filesystem;

namespace {

// The paths are UTF-8 text, which a narrow path would take in the system's code page on Windows.
fs::path pathOf(const std::string &text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string textOf(const fs::path &path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string resolvedFileName(const std::string &path)
{
    std::error_code fault;
    fs::path named = fs::absolute(pathOf(path), fault);
    if (fault) return path;

    // the links of the last component, as the output follows them
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(named, fault)); ++hops) {
        fs::path link = fs::read_symlink(named, fault);
        if (fault) break;
        named = link.is_absolute() ? link : named.parent_path() / link;
    }
    fs::path resolved = fs::weakly_canonical(named, fault);
    return textOf(fault ? named.lexically_normal() : resolved);
}

std::string fileKey(const std::string &path)
{
    std::string identity = fileIdentity(path);
    return identity.empty() ? "name " + resolvedFileName(path) : "file " + identity;
}

bool nameOneFile(const std::string &a, const std::string &b)
{
    return a == b || fileKey(a) == fileKey(b);
}

}  // namespace modeller
