/*
 * Finds the loaded library that holds a module's descriptor by the descriptor's address, then
 * reads the version that library carries. On Windows the address gives a module handle, the handle
 * a path, and the path the file's version record. Elsewhere the program headers of the loaded
 * objects are walked, and the note segments of the matching one are searched in memory. Either way
 * an empty string means that no version was found.
 */
#include "modeller/loader/module_version.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <link.h>
#endif

namespace modeller {

#ifdef _WIN32

// The version record of the file the module was loaded from.
std::string moduleFileVersion(const ModuleLibrary &module)
{
    HMODULE library = nullptr;
    // The reference count is left unchanged, so the handle needs no release here.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&module.descriptor()), &library))
        return {};
    // the path at any length: a module installed deep in a folder tree has a version too
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(library, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and its length given as the full buffer size, so only a
        // smaller length is complete; the buffer grows 260, 520, 1040 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> record(size);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, record.data()) ||
        !VerQueryValueW(record.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return {};
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

#else

namespace {

struct NoteSearch {
    uintptr_t address;  // inside the module: its descriptor
    std::string version;
};

// The version note in a note segment, or empty.
std::string versionNote(const uint8_t *notes, size_t size)
{
    for (size_t at = 0; at + 12 <= size;) {
        uint32_t nameSize, textSize, type;
        std::memcpy(&nameSize, notes + at, 4);
        std::memcpy(&textSize, notes + at + 4, 4);
        std::memcpy(&type, notes + at + 8, 4);
        // Name and text are each padded to 4 bytes: with a 10-byte name and an 8-byte text, the
        // text starts at at + 24 and the next note at at + 32.
        size_t name = at + 12, text = name + ((nameSize + 3) & ~3u), next = text + ((textSize + 3) & ~3u);
        if (next > size || next <= at) return {};
        // The 10 bytes compared include the name's NUL; the text must end in a NUL too, as it is
        // returned as a C string.
        if (type == 1 && nameSize == 10 && std::memcmp(notes + name, "Tessivane", 10) == 0 && textSize > 0 &&
            notes[text + textSize - 1] == 0)
            return reinterpret_cast<const char *>(notes + text);
        at = next;
    }
    return {};
}

int searchObject(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<NoteSearch *>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && search->address >= start && search->address < start + segment.p_memsz)
            holds = true;
    }
    // Zero lets dl_iterate_phdr go on to the next object; the 1 below stops it, even when the
    // matching object has no version note.
    if (!holds) return 0;
    for (int i = 0; i < info->dlpi_phnum && search->version.empty(); ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_NOTE)
            search->version =
                versionNote(reinterpret_cast<const uint8_t *>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz);
    }
    return 1;
}

}  // namespace

// The version note of the loaded library that holds the module's descriptor.
std::string moduleFileVersion(const ModuleLibrary &module)
{
    NoteSearch search{reinterpret_cast<uintptr_t>(&module.descriptor()), {}};
    dl_iterate_phdr(searchObject, &search);
    return search.version;
}

#endif

}  // namespace modeller
