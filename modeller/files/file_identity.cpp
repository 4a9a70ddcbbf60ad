#include "modeller/files/file_identity.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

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
#ifdef _WIN32
    // as Windows opens a path: the \\?\ form taken off, and . and .. taken out before any link
    std::string full, reason;
    if (!fullPath(path, full, reason)) return path;
    fs::path named = pathOf(full);
#else
    fs::path named = fs::absolute(pathOf(path), fault);
    if (fault) return path;
#endif

    // the links of the last component, as the output follows them
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(named, fault)); ++hops) {
        fs::path link = fs::read_symlink(named, fault);
        if (fault) break;
        named = link.is_absolute() ? link : named.parent_path() / link;
    }
    fs::path resolved = fs::weakly_canonical(named, fault);
    return textOf(fault ? named.lexically_normal() : resolved);
}

std::string comparedName(const std::string &name)
{
#ifdef _WIN32
    std::wstring wide = wideText(name);
    int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                               nullptr, 0, nullptr, nullptr, 0);
    std::wstring upper(static_cast<size_t>(length), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()), upper.data(),
                  length, nullptr, nullptr, 0);
    return utf8Text(upper);
#else
    return name;
#endif
}

FileKeys fileKeys(const std::string &path)
{
    return {fileIdentity(path), comparedName(resolvedFileName(path))};
}

bool nameOneFile(const std::string &a, const std::string &b)
{
    if (a == b) return true;
    FileKeys first = fileKeys(a), second = fileKeys(b);
    return (!first.identity.empty() && first.identity == second.identity) || first.name == second.name;
}

}  // namespace modeller
