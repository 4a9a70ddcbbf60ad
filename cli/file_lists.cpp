/*
 * Completes the inputs of a run in two stages: wildcards in the arguments are expanded where no
 * shell has done so, then the paths of a list are appended. gatherInputs drives both and turns
 * each failure into an exit status with its reason; the list goes as raw bytes from readList to
 * pathsOfList, which decodes and splits it. Listed paths join after the expansion, so a * in one
 * of them is kept as it stands.
 */
#include "file_lists.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <iterator>

#include "engine/exit_status.h"
#include "modeller/files/file_system.h"
#include "modeller/files/wildcards.h"
#include "modeller/io/file_text.h"

namespace cli {

namespace {

// Other systems' shells expand the wildcards before the program starts; no shell of Windows does.
#ifdef _WIN32
constexpr bool kShellExpandsWildcards = false;
#else
constexpr bool kShellExpandsWildcards = true;
#endif

#ifdef _WIN32
std::string fromAnsiCodePage(const std::string &text)
{
    int size = static_cast<int>(text.size());
    // With no buffer the call only returns the length in UTF-16 units, which sizes the string that
    // the second call fills.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return modeller::utf8Text(wide);
}
#endif

// The whole of a list, from standard input or through the files layer; false with the reason.
bool readList(ProgramIo &io, const std::string &list, std::string &text, std::string &reason)
{
    if (list == "-") {
        text.assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
        if (!io.in.bad()) return true;
        reason = "cannot read standard input";
        return false;
    }
    int file = modeller::openForReading(list, reason);
    if (file < 0) return false;
    char buffer[1 << 16];
    for (;;) {
#ifdef _WIN32
        int got = _read(file, buffer, sizeof buffer);
#else
        ssize_t got = read(file, buffer, sizeof buffer);
#endif
        // End of file (0) and failure (negative) both pass here, so the descriptor is closed on
        // either way out.
        if (got <= 0) {
#ifdef _WIN32
            _close(file);
#else
            close(file);
#endif
            if (got == 0) return true;
            reason = std::strerror(errno);
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

// The command line's inputs with their wildcards expanded; false naming a pattern that matches nothing.
bool expandInputs(std::vector<std::string> &inputs, std::string &error)
{
    // Collected apart, so that inputs is left as it was when a later pattern matches nothing; each
    // pattern's matches take its place in the order.
    std::vector<std::string> expanded;
    for (const std::string &input : inputs) {
        if (!modeller::hasWildcards(input)) {
            expanded.push_back(input);
            continue;
        }
        std::vector<std::string> matches = modeller::expandWildcards(input);
        if (matches.empty()) {
            error = input + ": no file matches it (--no-glob takes * and ? as they are)";
            return false;
        }
        expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
    inputs = std::move(expanded);
    return true;
}

}  // namespace

std::vector<std::string> pathsOfList(std::string text, bool nullSeparated)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
#ifdef _WIN32
    if (!modeller::isUtf8(text)) text = fromAnsiCodePage(text);
#endif
    std::vector<std::string> paths;
    char end = nullSeparated ? '\0' : '\n';
    // The text "a\r\n\nb" gives the pieces "a\r", "" and "b": the first loses its CR, the second
    // is skipped, and the last, having no line end, runs to the end of the text.
    for (size_t at = 0; at < text.size();) {
        size_t next = text.find(end, at);
        if (next == std::string::npos) next = text.size();
        std::string path = text.substr(at, next - at);
        if (!nullSeparated && path.ends_with('\r')) path.pop_back();
        if (!path.empty()) paths.push_back(std::move(path));
        at = next + 1;
    }
    return paths;
}

int gatherInputs(ProgramIo &io, const FileLists &lists, std::vector<std::string> &inputs, std::string &error)
{
    if (!kShellExpandsWildcards && !lists.noGlob && !expandInputs(inputs, error)) return engine::kExitUsage;
    if (lists.filesFrom.empty()) return engine::kExitOk;
    std::string text, reason;
    // The list uses up standard input, so no object can come from there as well; the clash is
    // caught before anything is read from it.
    if (lists.filesFrom == "-") {
        for (const std::string &input : inputs)
            if (input == "-") {
                error = "standard input cannot hold both the list of files (--files-from -) and an object (-)";
                return engine::kExitUsage;
            }
        io.terminal = false;
    }
    if (!readList(io, lists.filesFrom, text, reason)) {
        error = lists.filesFrom + ": cannot read the list of files: " + reason;
        return engine::kExitFile;
    }
    std::vector<std::string> listed = pathsOfList(std::move(text), lists.nullSeparated);
    inputs.insert(inputs.end(), listed.begin(), listed.end());
    return engine::kExitOk;
}

}  // namespace cli
