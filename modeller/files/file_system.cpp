// The wide calls of Windows, or the ordinary calls, behind one set of functions on UTF-8 paths.
#include "modeller/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <random>
#else
#include <dirent.h>
#include <unistd.h>

#include <climits>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modeller {

#ifdef _WIN32

namespace {

// Past this many UTF-16 units a path takes the \\?\ form: the narrow limit, MAX_PATH, less the
// room a file's name in the folder needs (CreateDirectory's limit is MAX_PATH - 12).
constexpr size_t kLongPath = MAX_PATH - 12;

std::string lastReason()
{
    return windowsReason(GetLastError());
}

// A handle of a file as a C runtime descriptor, which then owns it.
int descriptorOf(HANDLE file, int flags, std::string &reason)
{
    if (file == INVALID_HANDLE_VALUE) {
        reason = lastReason();
        return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        CloseHandle(file);
    }
    return descriptor;
}

}  // namespace

std::wstring wideText(const std::string &utf8)
{
    int size = static_cast<int>(utf8.size());
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Text(const std::wstring &wide)
{
    int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring systemPath(const std::string &path)
{
    std::wstring wide = wideText(path);
    if (wide.size() < kLongPath || wide.starts_with(L"\\\\?\\")) return wide;
    // the \\?\ form takes the path as it is: made full first, which also turns / into \ and
    // resolves . and ..
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(length);
    if (full.starts_with(L"\\\\.\\")) return full;                 // a device
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
    return L"\\\\?\\" + full;
}

std::string windowsReason(unsigned long code)
{
    wchar_t *text = nullptr;
    // the user's language, which a language of 0 asks for
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.' || message.back() == L'\x3002'))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(code) : utf8Text(message);
}

int openForReading(const std::string &path, std::string &reason)
{
    HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return descriptorOf(file, _O_RDONLY | _O_BINARY, reason);
}

int openForWriting(const std::string &path, std::string &reason)
{
    HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return descriptorOf(file, _O_WRONLY | _O_BINARY, reason);
}

bool pathExists(const std::string &path)
{
    return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool lookAt(const std::string &path, PathNode &node, std::string &reason)
{
    node = {};
    // a device's name makes a full path of the \\.\ form
    std::wstring wide = wideText(path);
    wchar_t full[16];
    DWORD length = GetFullPathNameW(wide.c_str(), 16, full, nullptr);
    if (length > 4 && length < 16 && std::wstring_view(full).starts_with(L"\\\\.\\")) {
        node = {true, false, true};
        return true;
    }
    DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        node = {true, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
        return true;
    }
    // a missing folder is for the file made in it to tell
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    reason = windowsReason(code);
    return false;
}

std::string whyNotReplaceable(const std::string &path)
{
    std::wstring wide = systemPath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    if (attributes & FILE_ATTRIBUTE_READONLY) return "the file is read-only";
    // the final rename needs the file given up by everyone who has it open
    HANDLE file = CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastReason();
    CloseHandle(file);
    return {};
}

int createTemporary(const std::string &folder, std::string &path, std::string &reason)
{
    std::random_device source;
    for (int tries = 0; tries < 16; ++tries) {
        char name[32];
        std::snprintf(name, sizeof name, ".tsv-%08x%08x", source(), source());
        path = folder + name;
        // shared for deletion, so that a control handler can remove it by name while it is open
        HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        int descriptor = descriptorOf(file, _O_WRONLY | _O_BINARY, reason);
        if (descriptor < 0) path.clear();
        return descriptor;
    }
    path.clear();
    reason = windowsReason(ERROR_FILE_EXISTS);
    return -1;
}

bool replaceFile(const std::string &from, const std::string &to, std::string &reason)
{
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = lastReason();
    return false;
}

bool removeFile(const std::string &path)
{
    return DeleteFileW(systemPath(path).c_str()) != 0;
}

bool sameFile(const std::string &first, const std::string &second)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string *paths[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        HANDLE file = CreateFileW(systemPath(*paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        bool known = GetFileInformationByHandle(file, &info[i]) != 0;
        CloseHandle(file);
        if (!known) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool listFolder(const std::string &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    std::string pattern = folder.empty() ? std::string("*") : folder;
    if (!folder.empty() && !isPathSeparator(folder.back()) && folder.back() != ':') pattern += '\\';
    if (!folder.empty()) pattern += '*';
    WIN32_FIND_DATAW found;
    // the short names are not asked for: a pattern is matched against the names as shown
    HANDLE search = FindFirstFileExW(systemPath(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({utf8Text(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

std::string programFile()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return utf8Text(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

#else

int openForReading(const std::string &path, std::string &reason)
{
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) reason = std::strerror(errno);
    return file;
}

int openForWriting(const std::string &path, std::string &reason)
{
    // a terminal named as the output must not become the program's
    int file = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file < 0) reason = std::strerror(errno);
    return file;
}

bool pathExists(const std::string &path)
{
    struct stat node;
    return stat(path.c_str(), &node) == 0;
}

bool lookAt(const std::string &path, PathNode &node, std::string &reason)
{
    node = {};
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        node = {true, S_ISDIR(status.st_mode)};
        return true;
    }
    if (errno == ENOENT) return true;
    reason = std::strerror(errno);
    return false;
}

std::string whyNotReplaceable(const std::string &)
{
    return {};
}

int createTemporary(const std::string &folder, std::string &path, std::string &reason)
{
    path = folder + ".tsv-XXXXXX";
    int file = mkstemp(path.data());
    if (file < 0) {
        reason = std::strerror(errno);
        path.clear();
    }
    return file;
}

bool replaceFile(const std::string &from, const std::string &to, std::string &reason)
{
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool removeFile(const std::string &path)
{
    return unlink(path.c_str()) == 0;
}

bool sameFile(const std::string &first, const std::string &second)
{
    struct stat one, other;
    return stat(first.c_str(), &one) == 0 && stat(second.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

bool listFolder(const std::string &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    std::string path = folder.empty() ? std::string(".") : folder;
    DIR *listing = opendir(path.c_str());
    if (!listing) return false;
    if (path.back() != '/') path += '/';
    while (const dirent *entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat node;
        bool folderEntry = stat((path + name).c_str(), &node) == 0 && S_ISDIR(node.st_mode);
        entries.push_back({name, folderEntry, name[0] == '.'});
    }
    closedir(listing);
    return true;
}

std::string programFile()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

#endif

}  // namespace modeller
