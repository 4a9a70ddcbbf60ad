#include "find_current_object.h"

#include <cstring>

#include "module/build_gates.h"
#include "module/platform.h"

namespace tessivane {

namespace {

// An object without a file is named by its second name, which starts with this byte.
constexpr char kUnsavedMark = 7;

// What the host's code page conversion can hold, terminating zero included.
constexpr size_t kConvertedNameBytes = 520;

}  // namespace

int findCurrentObject(const LWStateQueryFuncs *query, const LWObjectFuncs *objects, uint32_t hostBuild)
{
    // a lone object needs no name
    int count = objects->numObjects();
    if (count == 1) return 0;
    const char *name = query->object();
    if (!name) return -1;

    // unsaved objects: matched against their second names
    if (name[0] == kUnsavedMark) {
        for (int i = 0; i < count; ++i) {
            const char *altName = objects->altName(i);
            if (altName && std::strcmp(altName, name) == 0) return i;
        }
        return -1;
    }

    // saved objects: by file name, in the code page the file names use; a name that does not
    // convert whole matches nothing rather than a truncated prefix
    char converted[kConvertedNameBytes];
    if (objectNameNeedsConversion(hostBuild)) {
        if (!convertUtf8ToAnsi(name, converted, sizeof converted)) return -1;
        name = converted;
    }
    for (int i = 0; i < count; ++i) {
        const char *filename = objects->filename(i);
        if (filename && compareMultibyte(name, filename) == 0) return i;
    }
    return -1;
}

}  // namespace tessivane
