// The file system as the program reaches it. Paths are UTF-8 text everywhere in the program; on
// Windows each call here turns them into UTF-16 for the wide calls (in the \\?\ form where a path
// is too long for the others), elsewhere they go to the ordinary calls as they are. A failure
// comes back with the system's reason as text, in the user's language where Windows gives one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modeller {

// A file descriptor opened for reading, or -1 with the reason.
int openForReading(const std::string &path, std::string &reason);
// A file descriptor opened for writing over what is there (a device, a FIFO), or -1.
int openForWriting(const std::string &path, std::string &reason);

// The whole of a small file (a text one process leaves for another), read through openForReading;
// false with the reason.
bool readWholeFile(const std::string &path, std::string &bytes, std::string &reason);

// Whether path names something (a file, a folder, a device), asked without opening it.
bool pathExists(const std::string &path);

// What a write over path must know first: whether there is something and whether it is a folder.
// False with the reason when path cannot be looked at (anything but "it is not there").
struct PathNode {
    bool exists = false;
    bool folder = false;
    bool device = false;  // a name Windows keeps for a device in every folder (NUL, CON, COM1, ...)
};
bool lookAt(const std::string &path, PathNode &node, std::string &reason);

// Why a file that is there could not be replaced, asked before any work: empty where it can be,
// or where the system cannot tell before it tries. On Windows a read-only file and a file another
// program holds open are refused; elsewhere a rename replaces either.
std::string whyNotReplaceable(const std::string &path);

// A new file of a random name in folder (empty: the current folder, else ending in a separator),
// open for writing and readable by no one else meanwhile; -1 with the reason. A control handler
// may remove it by its name while it is open (removeFile).
int createTemporary(const std::string &folder, std::string &path, std::string &reason);

#ifndef _WIN32
// Removes path where it is shown to be a temporary file that createTemporary made for the program:
// named as it names them, in one of the count folders (the same folder by identity, however
// spelt), a regular file of one link, of the running user, changed at or after since (seconds
// since the epoch). Null when it was removed or is not there, else why it was kept. Safe in a
// signal handler: nothing is allocated, and path need not end in a NUL.
const char *removeMadeTemporary(std::string_view path, const char *const *folders, size_t count, int64_t since);
#endif

// The absolute path of path as the system takes it, its links kept: on Windows made full by the
// system (the \\?\ form taken off, / turned into \, "." and ".." taken out, a drive's own current
// folder followed), elsewhere made absolute with "." and ".." taken out. False with the reason
// when there is no current folder to start from.
bool fullPath(const std::string &path, std::string &full, std::string &reason);

// Makes the folder and each above it that is missing; false with the system's reason. On Windows
// in the \\?\ form, so that folders past the narrow limit are made too.
bool makeFolders(const std::string &folder, std::string &reason);

// Puts from in the place of to, replacing what is there in one step.
bool replaceFile(const std::string &from, const std::string &to, std::string &reason);

// Removes a file; on Windows a file still open is removed once it is closed.
bool removeFile(const std::string &path);

// The file that is there at path as the system tells one file from another (its device or volume,
// and its number there), through the links; empty when nothing is there. The system finds it as it
// opens it, its case folded where the file system folds.
std::string fileIdentity(const std::string &path);

// What a folder holds, one name each, without "." and "..".
struct FolderEntry {
    std::string name;
    bool folder = false;
    bool hidden = false;  // hidden from a listing: the hidden attribute on Windows, a leading dot elsewhere
};
// The entries of folder (empty: the current one), in the order the system gives them; false when
// it cannot be listed.
bool listFolder(const std::string &folder, std::vector<FolderEntry> &entries);

// The running program's own file, or empty where the system does not tell.
std::string programFile();

// The separator the system writes between a folder and a name.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Whether c separates a folder from a name (both / and \ on Windows). Safe on UTF-8 text, whose
// multibyte characters hold no byte below 0x80.
constexpr bool isPathSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

#ifdef _WIN32
// UTF-8 to UTF-16 and back, as the wide calls take and give text.
std::wstring wideText(const std::string &utf8);
std::string utf8Text(const std::wstring &wide);
// The path as the wide calls take it: UTF-16, and long ones as \\?\ and their full path.
std::wstring systemPath(const std::string &path);
// The system's message for a Windows error code, in UTF-8, without its line end.
std::string windowsReason(unsigned long code);
#endif

}  // namespace modeller
