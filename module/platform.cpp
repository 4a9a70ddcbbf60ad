/*
 * Converts names, compares them and reads the desktop size, through Win32 on Windows and through
 * the C library and the host's globals elsewhere. The two branches define the same three
 * functions, so a change to what one promises must be made in both. Both conversions leave an
 * empty string in out on failure, provided it has any room.
 */
#include "platform.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <mbstring.h>
#else
#include "host/services.h"
#endif

namespace tessivane {

#ifdef _WIN32

bool convertUtf8ToAnsi(const char *name, char *out, size_t outSize)
{
    // 520 UTF-16 units hold any name the host's object list can hold
    constexpr int kWideUnits = 520;
    wchar_t wide[kWideUnits];
    if (outSize == 0) return false;
    out[0] = '\0';
    // Length -1 takes the terminator along, so the result is terminated too.
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, kWideUnits) == 0) return false;
    int limit = outSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(outSize);
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, out, limit, nullptr, nullptr) == 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}

int compareMultibyte(const char *a, const char *b)
{
    return _mbscmp(reinterpret_cast<const unsigned char *>(a), reinterpret_cast<const unsigned char *>(b));
}

bool desktopClientSize(GlobalFunc, int *width, int *height)
{
    RECT rect;
    // A client rectangle starts at 0, 0, so right and bottom are the sizes.
    if (!GetClientRect(GetDesktopWindow(), &rect)) return false;
    *width = rect.right;
    *height = rect.bottom;
    return true;
}

#else

bool convertUtf8ToAnsi(const char *name, char *out, size_t outSize)
{
    if (outSize == 0) return false;
    size_t length = std::strlen(name);
    // The terminator needs a byte of its own: outSize 4 holds abc but not abcd.
    if (length >= outSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, name, length + 1);
    return true;
}

int compareMultibyte(const char *a, const char *b)
{
    return std::strcmp(a, b);
}

bool desktopClientSize(GlobalFunc global, int *width, int *height)
{
    auto *desktop = static_cast<const HeadlessDesktop *>(global(HEADLESS_DESKTOP_GLOBAL, 0));
    if (!desktop) return false;
    *width = desktop->width;
    *height = desktop->height;
    return true;
}

#endif

}  // namespace tessivane
