// Loading a shared library: dlopen on Linux, LoadLibraryW on Windows (its path as UTF-8 text).
#pragma once

#include <string>

namespace modeller {

// Null with the reason in error when the library cannot be opened.
void *openLibrary(const std::string &path, std::string &error);
void *librarySymbol(void *library, const char *name);
void closeLibrary(void *library);

}  // namespace modeller
