/*
 * Judges from the first 12 bytes whether data can be an LWO2 file, and works out the length its
 * FORM gives. Each function reads through a bounded cursor over the span it is handed.
 * checkFormHeader also holds the size against the file's length and accepts only an exact match,
 * so a caller may take the end of the bytes as the end of the FORM.
 */
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"

namespace modeller {

namespace {

using namespace lwo2;

constexpr LWID kLwob = lwid("LWOB"), kLwlo = lwid("LWLO"), kLwo3 = lwid("LWO3");

}  // namespace

bool recognisesLwo2(std::span<const uint8_t> start)
{
    Cursor cursor{start, 0, start.size()};
    uint32_t form = 0, size = 0, type = 0;
    return cursor.u4(form) && cursor.u4(size) && cursor.u4(type) && form == kForm && type == kLwo2;
}

bool checkFormHeader(std::span<const uint8_t> header, uint64_t length, ObjectFileError &error)
{
    // the IFF header: FORM, its size, and the type that tells LWO2 from its relatives
    Cursor cursor{header, 0, header.size()};
    uint32_t form = 0, size = 0, type = 0;
    bool complete = cursor.u4(form) && cursor.u4(size) && cursor.u4(type);
    // Tested before completeness, so a 6-byte file of another kind is Unrecognised, not Corrupt;
    // below 4 bytes no id was read.
    if (header.size() >= 4 && form != kForm)
        return fail(error, ObjectFileStatus::Unrecognised, 0, "not LWO2: no IFF FORM header");
    if (!complete) return fail(error, ObjectFileStatus::Corrupt, length, "file ends inside the FORM header");
    if (type == kLwob || type == kLwlo)
        return fail(error, ObjectFileStatus::Unrecognised, 8, "not LWO2: an LWOB file (the older object format)");
    if (type == kLwo3)
        return fail(error, ObjectFileStatus::Unrecognised, 8, "not LWO2: an LWO3 file (the newer object format)");
    if (type != kLwo2)
        return fail(error, ObjectFileStatus::Unrecognised, 8, "not LWO2: a FORM of type " + lwidText(type));
    // The size counts the 4 bytes of the type.
    if (size < 4) return fail(error, ObjectFileStatus::Corrupt, 4, "FORM size " + std::to_string(size) + " is below 4");
    // Widened before adding: size 0xFFFFFFFF gives 4294967303, where 32 bits would wrap to 7.
    uint64_t end = 8 + uint64_t(size);
    if (end > length)
        return fail(error, ObjectFileStatus::Corrupt, 4,
                    "FORM size " + std::to_string(size) + " runs past the end of the file (" + std::to_string(length) +
                        " bytes)");
    if (end < length)
        return fail(error, ObjectFileStatus::Corrupt, end,
                    std::to_string(length - end) + " bytes after the end of the FORM");
    return true;
}

uint64_t formLength(std::span<const uint8_t> header)
{
    // Starts at the size field, past the id; a size of 100 gives 108.
    Cursor cursor{header, 4, header.size()};
    uint32_t size = 0;
    cursor.u4(size);
    return 8 + uint64_t(size);
}

}  // namespace modeller
