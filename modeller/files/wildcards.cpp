#include "modeller/files/wildcards.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cctype>

#include "modeller/files/file_system.h"

namespace modeller {

namespace {

// Where the folders of a path start: past \\?\ or \\.\, a drive letter and the separators after them.
size_t rootLength(const std::string &path)
{
    size_t at = 0;
#ifdef _WIN32
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) at = 4;
    if (path.size() >= at + 2 && path[at + 1] == ':' && std::isalpha(static_cast<unsigned char>(path[at]))) at += 2;
#endif
    while (at < path.size() && isPathSeparator(path[at]))
        ++at;
    return at;
}

// The characters of a name as the file system compares them: code points, a byte that is no UTF-8
// standing for itself, folded to upper case on Windows.
std::u32string comparedForm(const std::string &name)
{
#ifdef _WIN32
    std::wstring wide = wideText(name), upper(wide.size(), L'\0');
    if (!wide.empty() && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                                       static_cast<int>(wide.size()), upper.data(), static_cast<int>(upper.size()),
                                       nullptr, nullptr, 0) == static_cast<int>(upper.size()))
        wide = upper;
    std::u32string form;
    for (size_t i = 0; i < wide.size(); ++i) {
        bool pair = i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] < 0xDC00 && wide[i + 1] >= 0xDC00 &&
                    wide[i + 1] < 0xE000;
        form.push_back(pair ? 0x10000 + ((char32_t(wide[i]) - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00)
                            : char32_t(wide[i]));
        if (pair) ++i;
    }
    return form;
#else
    std::u32string form;
    for (size_t at = 0; at < name.size();) {
        auto byte = [&](size_t i) { return static_cast<unsigned char>(name[at + i]); };
        size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC0 ? 2 : 1;
        bool whole = at + length <= name.size();
        for (size_t i = 1; whole && i < length; ++i)
            whole = (byte(i) & 0xC0) == 0x80;
        if (!whole || byte(0) >= 0xF8 || (byte(0) & 0xC0) == 0x80) {
            form.push_back(0x110000 + byte(0));  // beyond every code point: the byte stands for itself
            ++at;
            continue;
        }
        char32_t code = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
            code = code << 6 | (byte(i) & 0x3F);
        form.push_back(code);
        at += length;
    }
    return form;
#endif
}

bool matches(const std::u32string &name, const std::u32string &pattern)
{
    // the last * seen and where in the name it took up: a mismatch after it lets it take one more
    size_t at = 0, from = 0, star = std::u32string::npos, starAt = 0;
    while (at < name.size()) {
        if (from < pattern.size() && (pattern[from] == U'?' || pattern[from] == name[at])) {
            ++at, ++from;
        } else if (from < pattern.size() && pattern[from] == U'*') {
            star = from++;
            starAt = at;
        } else if (star != std::u32string::npos) {
            from = star + 1;
            at = ++starAt;
        } else {
            return false;
        }
    }
    while (from < pattern.size() && pattern[from] == U'*')
        ++from;
    return from == pattern.size();
}

// One part of a pattern's path, and the separators written after it.
struct Part {
    std::string name, after;
};

void expandFrom(const std::string &written, const std::vector<Part> &parts, size_t index,
                std::vector<std::string> &paths)
{
    if (index == parts.size()) {
        paths.push_back(written);
        return;
    }
    const Part &part = parts[index];
    if (!hasWildcards(part.name)) return expandFrom(written + part.name + part.after, parts, index + 1, paths);
    std::vector<FolderEntry> entries;
    if (!listFolder(written, entries)) return;
    std::u32string pattern = comparedForm(part.name);
    std::vector<std::pair<std::u32string, std::string>> found;
    for (const FolderEntry &entry : entries) {
        std::u32string form = comparedForm(entry.name);
        // a pattern that ends in a separator, or has parts after this one, names folders alone
        bool fits = entry.folder || (part.after.empty() && index + 1 == parts.size());
        if (fits && (!entry.hidden || part.name[0] == '.') && matches(form, pattern))
            found.emplace_back(std::move(form), entry.name);
    }
    std::sort(found.begin(), found.end());
    for (const auto &[form, name] : found)
        expandFrom(written + name + part.after, parts, index + 1, paths);
}

}  // namespace

bool hasWildcards(const std::string &path)
{
#ifdef _WIN32
    size_t from = path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\") ? 4 : 0;
#else
    size_t from = 0;
#endif
    return path.find_first_of("*?", from) != std::string::npos;
}

bool matchesWildcards(const std::string &name, const std::string &pattern)
{
    return matches(comparedForm(name), comparedForm(pattern));
}

std::vector<std::string> expandWildcards(const std::string &pattern)
{
    size_t root = rootLength(pattern);
    std::vector<Part> parts;
    for (size_t at = root; at < pattern.size();) {
        size_t end = at;
        while (end < pattern.size() && !isPathSeparator(pattern[end]))
            ++end;
        size_t next = end;
        while (next < pattern.size() && isPathSeparator(pattern[next]))
            ++next;
        parts.push_back({pattern.substr(at, end - at), pattern.substr(end, next - end)});
        at = next;
    }
    std::vector<std::string> paths;
    expandFrom(pattern.substr(0, root), parts, 0, paths);
    return paths;
}

}  // namespace modeller
