#include "modeller/loader/shared_library.h"

#include "modeller/files/file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace modeller {

#ifdef _WIN32

void *openLibrary(const std::string &path, std::string &error)
{
    // no error boxes: a host running unattended must get the failure back, not a dialog
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryW(systemPath(path).c_str());
    DWORD code = GetLastError();
    SetErrorMode(previous);
    if (!library) error = "cannot load " + path + ": " + windowsReason(code);
    return reinterpret_cast<void *>(library);
}

void *librarySymbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void *library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

#else

void *openLibrary(const std::string &path, std::string &error)
{
    // a path without a slash would be searched for; a module is always named by its path
    std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    void *library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    }
    return library;
}

void *librarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

void closeLibrary(void *library)
{
    dlclose(library);
}

#endif

}  // namespace modeller
