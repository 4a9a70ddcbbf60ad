// The wide calls of Windows, or the ordinary calls, behind one set of functions on UTF-8 paths.
#include "modeller/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <random>
#else
#include <dirent.h>
#include <climits>
#include <filesystem>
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

// Must be asked for straight after the call that failed, since another system call may overwrite
// the thread's last error.
std::string lastReason()
{
    return windowsReason(GetLastError());
}

// A handle of a file as a C runtime descriptor, which then owns it.
int descriptorOf(HANDLE file, int flags, std::string &reason)
{
    // Callers hand over what CreateFileW returned unchecked, so its failure is turned into a
    // reason here.
    if (file == INVALID_HANDLE_VALUE) {
        reason = lastReason();
        return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        // The descriptor did not take the handle over, so it is closed here or it would leak. Once
        // it has, closing the descriptor closes the handle too.
        CloseHandle(file);
    }
    return descriptor;
}

}  // namespace

std::wstring wideText(const std::string &utf8)
{
    int size = static_cast<int>(utf8.size());
    // Called twice: with no buffer it only counts the units needed, then it fills a string of that
    // size. The size is passed rather than a NUL, so none is counted; empty text gives a length of
    // 0 and comes back empty.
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

namespace {

// The path made full by the system, which also turns / into \ and resolves . and ..; empty when
// it cannot be.
std::wstring fullWidePath(const std::wstring &wide)
{
    // Without a buffer the answer counts the closing NUL, while the second call's answer does not,
    // so the resize cuts the NUL off. C:\x is 5 at first and then 4.
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
}

// The path in the \\?\ form, which takes the path as it is: made full first.
std::wstring longForm(const std::wstring &wide)
{
    if (wide.starts_with(L"\\\\?\\")) return wide;
    std::wstring full = fullWidePath(wide);
    // A path that cannot be made full goes back unchanged, which leaves the failure to the call it
    // is meant for.
    if (full.empty()) return wide;
    if (full.starts_with(L"\\\\.\\")) return full;                 // a device
    // The two leading backslashes give way to the prefix: \\server\share becomes
    // \\?\UNC\server\share. Tested after the device form, which begins with the same two.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
    return L"\\\\?\\" + full;
}

// The path as the ordinary calls take it: \\?\C:\x is C:\x, and \\?\UNC\server\share \\server\share.
std::wstring withoutLongForm(const std::wstring &wide)
{
    // The UNC prefix is tested first because the shorter one matches it too. Cutting at 7 keeps
    // the prefix's last backslash, and the one put before it makes the two that a share begins
    // with.
    if (wide.starts_with(L"\\\\?\\UNC\\")) return L"\\" + wide.substr(7);
    if (wide.starts_with(L"\\\\?\\")) return wide.substr(4);
    return wide;
}

// How much of a path in the \\?\ form its root takes: \\?\C:\, or \\?\UNC\server\share\.
size_t rootLength(const std::wstring &full)
{
    // 7 is the length of \\?\C:\, cut down for a path shorter than that.
    if (!full.starts_with(L"\\\\?\\UNC\\")) return std::min<size_t>(full.size(), 7);
    // The server's name starts at 8, just past the prefix. In \\?\UNC\server\share\x the
    // backslashes are found at 14 and 20, so the root is 21 long; with none after the share, the
    // whole path is root.
    size_t server = full.find(L'\\', 8);
    size_t share = server == std::wstring::npos ? server : full.find(L'\\', server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
}

bool isFolder(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has every bit set, the folder bit among them, so it is ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring systemPath(const std::string &path)
{
    std::wstring wide = wideText(path);
    // With MAX_PATH at 260 the limit is 248: a path of 247 units goes as it is, one of 248 in the
    // long form.
    return wide.size() < kLongPath ? wide : longForm(wide);
}

bool fullPath(const std::string &path, std::string &full, std::string &reason)
{
    // The long form is taken off first, so that \\?\C:\x and C:\x come back as the same text.
    std::wstring wide = fullWidePath(withoutLongForm(wideText(path)));
    if (wide.empty()) {
        reason = lastReason();
        return false;
    }
    full = utf8Text(wide);
    return true;
}

bool makeFolders(const std::string &folder, std::string &reason)
{
    // The long form is used whatever the length, which gives rootLength the prefix it counts from.
    std::wstring full = longForm(wideText(folder));
    size_t root = rootLength(full);
    // Trailing backslashes would make the last level come up twice in the loop below. The root
    // keeps its own, without which it would name something else.
    while (full.size() > root && full.back() == L'\\')
        full.pop_back();
    if (isFolder(full)) return true;
    // each folder from the top down, where it is not there yet
    for (size_t end = root; end <= full.size(); ++end) {
        // Only a backslash or the end of the path closes a level. For \\?\C:\a\b the root is 7
        // long, and the cuts fall at 8 and 10: first \\?\C:\a, then \\?\C:\a\b.
        if (end < full.size() && full[end] != L'\\') continue;
        std::wstring level = full.substr(0, end);
        // The root is never made, and a level is asked about first because CreateDirectoryW fails
        // on a folder that is already there. Levels made before a failure stay.
        if (end > root && !isFolder(level) && !CreateDirectoryW(level.c_str(), nullptr)) {
            reason = lastReason();
            return false;
        }
    }
    return true;
}

std::string windowsReason(unsigned long code)
{
    wchar_t *text = nullptr;
    // the user's language, which a language of 0 asks for
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // Copied before the system's buffer, which FormatMessageW allocated, is freed with LocalFree.
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // System messages end in a full stop and a line end, which would break a sentence they are put
    // into; \x3002 is the full stop of Chinese and Japanese text.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.' || message.back() == L'\x3002'))
        message.pop_back();
    // A code the system has no text for is still told, by its number.
    return message.empty() ? "Windows error " + std::to_string(code) : utf8Text(message);
}

int openForReading(const std::string &path, std::string &reason)
{
    // Sharing everything lets other programs go on writing, renaming or deleting the file while it
    // is read here. Binary mode keeps the C runtime from changing line ends or stopping at a
    // Ctrl-Z.
    HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return descriptorOf(file, _O_RDONLY | _O_BINARY, reason);
}

int openForWriting(const std::string &path, std::string &reason)
{
    // OPEN_EXISTING neither makes a missing file nor cuts an existing one short: writing starts
    // over the bytes that are there.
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
    // A full path that does not fit the 16 units gives the size it needs, which is 16 or more, and
    // the buffer is then not looked at. A device fits: \\.\NUL is 7 long. More than 4 means that a
    // name follows the prefix.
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
    // Nothing there is an answer, not a failure: node stays all false. Any other code, such as
    // access denied, leaves it unknown whether something would be overwritten.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    reason = windowsReason(code);
    return false;
}

std::string whyNotReplaceable(const std::string &path)
{
    std::wstring wide = systemPath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // Nothing there and a folder both give an empty answer; lookAt is what tells a caller about a
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    if (attributes & FILE_ATTRIBUTE_READONLY) return "the file is read-only";
    // the final rename needs the file given up by everyone who has it open
    HANDLE file = CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opening for DELETE asks for the right the rename will need, and fails while another program
    // holds the file without sharing deletion. The handle is closed at once and the file is left
    // as it was.
    if (file == INVALID_HANDLE_VALUE) return lastReason();
    CloseHandle(file);
    return {};
}

int createTemporary(const std::string &folder, std::string &path, std::string &reason)
{
    std::random_device source;
    // CREATE_NEW fails where the name is taken, so a file already there is never opened. Only that
    // failure is worth another random name; any other goes to descriptorOf for its reason.
    for (int tries = 0; tries < 16; ++tries) {
        char name[32];
        // The prefix and two numbers of 8 hex digits make 21 characters and a NUL, within the 32.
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
    // Built from the code itself, as the thread's last error may have changed since the last try.
    reason = windowsReason(ERROR_FILE_EXISTS);
    return -1;
}

bool replaceFile(const std::string &from, const std::string &to, std::string &reason)
{
    // Write-through holds the call until the move has reached the disk. Copying is not allowed
    // for, so a move to another volume fails instead of being done in steps.
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = lastReason();
    return false;
}

bool removeFile(const std::string &path)
{
    return DeleteFileW(systemPath(path).c_str()) != 0;
}

std::string fileIdentity(const std::string &path)
{
    // An access of 0 asks only about the file, so one that may not be read can still be
    // identified. The backup flag is what lets a folder be opened.
    HANDLE file = CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return {};
    // The file's number comes in two halves of 32 bits: a high of 1 and a low of 5 make
    // 4294967301. The volume goes before it because numbers repeat from one volume to another.
    return std::to_string(info.dwVolumeSerialNumber) + ":" +
           std::to_string((static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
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
    // A folder normally matches at least its own "." entry, but the root of an empty drive has
    // none; finding nothing is then an empty listing, not a failure.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // The search already holds its first entry when it opens, so each is handled before the next
    // is asked for.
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
        // A path that does not fit is cut short and the buffer's full size returned, so only a
        // smaller length proves it whole. Otherwise the buffer doubles, 260 to 520 and on.
        if (length < path.size()) return utf8Text(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

#else

int openForReading(const std::string &path, std::string &reason)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs started from this one.
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) reason = std::strerror(errno);
    return file;
}

int openForWriting(const std::string &path, std::string &reason)
{
    // a terminal named as the output must not become the program's
    int file = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    // Without O_CREAT or O_TRUNC in the flags, a missing file is a failure and an existing one is
    // not emptied.
    if (file < 0) reason = std::strerror(errno);
    return file;
}

bool pathExists(const std::string &path)
{
    struct stat node;
    // Links are followed, so a link to nothing counts as nothing there.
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
    // A missing folder on the way gives ENOENT too, as does a link to nothing; both are answers,
    // with node left all false.
    if (errno == ENOENT) return true;
    reason = std::strerror(errno);
    return false;
}

std::string whyNotReplaceable(const std::string &)
{
    return {};
}

bool fullPath(const std::string &path, std::string &full, std::string &reason)
{
    std::error_code fault;
    std::filesystem::path absolute = std::filesystem::absolute(path, fault);
    if (fault) {
        reason = fault.message();
        return false;
    }
    // Worked out on the text alone, so links stay as named: from /work, ../x/./y becomes /x/y
    // without the disk being asked.
    full = absolute.lexically_normal().string();
    return true;
}

bool makeFolders(const std::string &folder, std::string &reason)
{
    std::error_code fault;
    if (std::filesystem::is_directory(folder, fault)) return true;
    // This sets fault afresh, so whatever the question above left in it does not count as a
    // failure.
    std::filesystem::create_directories(folder, fault);
    if (fault) reason = fault.message();
    return !fault;
}

namespace {

constexpr std::string_view kTemporaryPrefix = ".tsv-";

// A name as createTemporary makes them: the prefix, then the six letters or digits mkstemp puts
// in place of XXXXXX.
bool temporaryName(std::string_view name)
{
    // 5 characters of prefix and 6 more make 11, as in .tsv-a1B2c3.
    if (name.size() != kTemporaryPrefix.size() + 6 || !name.starts_with(kTemporaryPrefix)) return false;
    for (char c : name.substr(kTemporaryPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

bool oneFolder(const struct stat &folder, const char *const *folders, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        struct stat allowed;
        // Device and inode together identify a folder, so a link or another spelling still
        // matches. An allowed folder that cannot be looked at is passed over.
        if (stat(folders[index], &allowed) == 0 && allowed.st_dev == folder.st_dev && allowed.st_ino == folder.st_ino)
            return true;
    }
    return false;
}

// Why the file named in the folder open as at is not one createTemporary made since then: null
// when it is, empty when it is not there.
const char *whyNotMadeSince(int at, const char *name, int64_t since)
{
    struct stat file;
    // A link is looked at itself rather than what it leads to, and the regular file test then
    // refuses it.
    if (fstatat(at, name, &file, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? "" : "it cannot be looked at";
    if (!S_ISREG(file.st_mode) || file.st_nlink != 1) return "it is no file of one link";
    if (file.st_uid != geteuid()) return "it is another user's";
    // a second's grace for a file system's coarse clock
    if (int64_t(file.st_ctime) + 1 < since) return "it is older than the batch";
    // With since at 100, a change time of 99 still passes and 98 is refused.
    return nullptr;
}

}  // namespace

const char *removeMadeTemporary(std::string_view path, const char *const *folders, size_t count, int64_t since)
{
    // The calls below need a closing NUL, which path may lack, and a signal handler must not
    // allocate, so the text is copied to the stack.
    char copy[PATH_MAX];
    // The size test leaves room for the NUL. A NUL inside the path would end it early for the
    // system, and the name checked would not be the name used.
    if (path.empty() || path.size() >= sizeof copy || path.find('\0') != std::string_view::npos)
        return "it is no name of a file";
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!temporaryName(name)) return "it is not named as a temporary file";
    // the folder is opened once, so that the file looked at is the one removed
    std::memcpy(copy, path.data(), path.size() - name.size());
    // For /out/.tsv-a1B2c3 the name takes 11 of the 16 characters, which leaves /out/ as the
    // folder. A bare name leaves nothing, and "." is opened in its place.
    copy[path.size() - name.size()] = '\0';
    int at = ::open(slash == std::string_view::npos ? "." : copy, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder is gone then so is the file, which counts as done.
    if (at < 0) return errno == ENOENT ? nullptr : "its folder cannot be opened";
    struct stat folder;
    const char *why = fstat(at, &folder) != 0 ? "its folder cannot be looked at"
                      : !oneFolder(folder, folders, count) ? "it is outside the batch's output folders"
                                                           : nullptr;
    // The buffer can be used again for the name alone: from here on the descriptor stands for the
    // folder.
    std::memcpy(copy, name.data(), name.size());
    copy[name.size()] = '\0';
    if (!why) why = whyNotMadeSince(at, copy, since);
    // Removed relative to the open folder, so renaming that folder meanwhile cannot lead
    // elsewhere. A file that vanished since the check is no failure.
    if (!why && unlinkat(at, copy, 0) != 0 && errno != ENOENT) why = "it cannot be removed";
    close(at);
    return why && *why ? why : nullptr;  // empty: gone already
}

int createTemporary(const std::string &folder, std::string &path, std::string &reason)
{
    path = folder + std::string(kTemporaryPrefix) + "XXXXXX";
    // mkstemp writes its letters over the X's in place, so path then holds the real name. It makes
    // the file new, open to its owner alone.
    int file = mkstemp(path.data());
    if (file < 0) {
        reason = std::strerror(errno);
        path.clear();
    }
    return file;
}

bool replaceFile(const std::string &from, const std::string &to, std::string &reason)
{
    // Both names must be on one file system, or rename fails; so a temporary file belongs in a
    // folder on the same one as its target.
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool removeFile(const std::string &path)
{
    // Only the name goes at once: a descriptor still open on the file keeps working until it is
    // closed.
    return unlink(path.c_str()) == 0;
}

std::string fileIdentity(const std::string &path)
{
    struct stat node;
    if (stat(path.c_str(), &node) != 0) return {};
    return std::to_string(node.st_dev) + ":" + std::to_string(node.st_ino);
}

bool listFolder(const std::string &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    std::string path = folder.empty() ? std::string(".") : folder;
    DIR *listing = opendir(path.c_str());
    if (!listing) return false;
    // Added for the names joined on below; path is never empty here, as an empty folder became
    // ".".
    if (path.back() != '/') path += '/';
    while (const dirent *entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat node;
        // Links are followed, so a link to a folder is listed as one. An entry that cannot be
        // looked at, such as a link to nothing, is still listed, as no folder.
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
    // readlink adds no NUL, so the length alone ends the text. Where there is no /proc it gives
    // -1, and the result is empty.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

#endif

bool readWholeFile(const std::string &path, std::string &bytes, std::string &reason)
{
#ifdef _WIN32
    // _read takes an unsigned size and returns an int, unlike read; the two lambdas let one loop
    // below serve both systems.
    auto readSome = [](int file, char *to, size_t size) { return _read(file, to, unsigned(size)); };
    auto closeFile = _close;
#else
    auto readSome = [](int file, char *to, size_t size) { return ::read(file, to, size); };
    auto closeFile = ::close;
#endif
    int file = openForReading(path, reason);
    if (file < 0) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    // A read that fails later leaves the part read so far.
    bytes.clear();
    char piece[4096];
    for (;;) {
        // A read may bring fewer bytes than asked for, so only 0 means the end: a file of 5000
        // bytes may come as 4096, 904 and then 0.
        auto got = readSome(file, piece, sizeof piece);
        if (got > 0) {
            bytes.append(piece, size_t(got));
            continue;
        }
        // A signal that interrupted the read before it brought anything is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        // The reason is taken before the file is closed, since closing may change errno. The end
        // and a failure both pass through the close, and only the end returns true.
        if (got < 0) reason = std::strerror(errno);
        closeFile(file);
        return got == 0;
    }
}

}  // namespace modeller
