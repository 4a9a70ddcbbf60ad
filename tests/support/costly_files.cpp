/*
 * Builds whole LWO2 files in memory, with the caller's counts setting how large each grows. Most
 * functions fill chunk bodies, wrap each with its header and join them behind a FORM header that
 * counts them; the last appends to a single buffer and fills in the size at the end. Points come
 * before the polygons that use them, and both before the values that refer to them.
 */
#include "costly_files.h"

#include <cstdio>

#include "support/lwo2_bytes.h"

namespace support {

using lwo2bytes::Bytes;

std::vector<uint8_t> zeroCornerFile(uint32_t polygons)
{
    Bytes pols;
    pols.id("FACE");
    for (uint32_t i = 0; i < polygons; ++i)
        pols.u2(0);
    return lwo2bytes::form({lwo2bytes::chunk("PNTS", Bytes().f4(0).f4(0).f4(0)), lwo2bytes::chunk("POLS", pols)});
}

std::vector<uint8_t> offCornerFile(uint32_t points, uint32_t polygons)
{
    Bytes pnts, pols, vmad;
    for (uint32_t i = 0; i < points; ++i)
        pnts.f4(float(i)).f4(0).f4(0);
    pols.id("FACE");
    for (uint32_t i = 0; i < polygons; ++i)
        pols.u2(1).vx(0);
    vmad.id("WGHT").u2(1).s0("off");
    // Both loops count down, and the inner one stops before point 0, the corner of every polygon.
    // With 4 points and 2 polygons the pairs are (3,1), (2,1), (1,1), (3,0), (2,0), (1,0).
    // `points` must be at least 1, since the unsigned decrement would wrap from 0.
    for (uint32_t polygon = polygons; polygon-- > 0;)
        for (uint32_t point = points; --point > 0;)
            vmad.vx(point).vx(polygon).f4(float(point));
    return lwo2bytes::form(
        {lwo2bytes::chunk("PNTS", pnts), lwo2bytes::chunk("POLS", pols), lwo2bytes::chunk("VMAD", vmad)});
}

namespace {

// The opening chunks shared by the files below. The one tag string gives tag index 0 in a PTAG
// something to name.
std::vector<std::vector<uint8_t>> threePoints()
{
    return {lwo2bytes::chunk("TAGS", Bytes().s0("D")),
            lwo2bytes::chunk("PNTS", Bytes().f4(0).f4(0).f4(0).f4(1).f4(0).f4(0).f4(0).f4(1).f4(0))};
}

}  // namespace

std::vector<uint8_t> onePointChunksFile(uint32_t chunks)
{
    std::vector<std::vector<uint8_t>> file = threePoints();
    for (uint32_t i = 0; i < chunks; ++i)
        file.push_back(lwo2bytes::chunk("PNTS", Bytes().f4(float(i)).f4(0).f4(0)));
    return lwo2bytes::form(file);
}

std::vector<uint8_t> polygonChunksByTurnsFile(uint32_t chunks)
{
    std::vector<std::vector<uint8_t>> file = threePoints();
    for (uint32_t i = 0; i < chunks; ++i) {
        // Indices count from the latest POLS, so polygon 0 in the PTAG and VMAD is the triangle
        // just added; the three chunks must stay in this order.
        file.push_back(lwo2bytes::chunk("POLS", Bytes().id("FACE").u2(3).vx(0).vx(1).vx(2)));
        file.push_back(lwo2bytes::chunk("PTAG", Bytes().id("SURF").vx(0).u2(0)));
        file.push_back(lwo2bytes::chunk("VMAD", Bytes().id("WGHT").u2(1).s0("W").vx(0).vx(0).f4(0.5f)));
    }
    return lwo2bytes::form(file);
}

std::vector<uint8_t> oneValueMapChunksFile(MapChunks shape, uint32_t chunks)
{
    const bool perPolygon = shape == MapChunks::PolygonMaps || shape == MapChunks::OnePolygonMap;
    const bool oneMap = shape == MapChunks::OnePointMap || shape == MapChunks::OnePolygonMap;
    Bytes file;
    // The FORM size is written as 0 for now, because it is known only once the chunks are in.
    file.raw(lwo2bytes::formHeader(0)).chunk("PNTS", Bytes().f4(0).f4(0).f4(0));
    file.chunk("POLS", Bytes().id("FACE").u2(1).vx(0));
    char name[16] = "W";
    for (uint32_t i = 0; i < chunks; ++i) {
        if (!oneMap) std::snprintf(name, sizeof name, "m%06u", unsigned(i));
        Bytes map;
        map.id("WGHT").u2(1).s0(name).vx(0);
        if (perPolygon) map.vx(0);
        file.chunk(perPolygon ? "VMAD" : "VMAP", map.f4(float(i)));
    }
    // The size field leaves out the FORM code and itself, 8 bytes together.
    lwo2bytes::setSize(file.bytes, 0, static_cast<uint32_t>(file.bytes.size() - 8));
    // A member of a local is not moved on return by itself; without the move the whole file would
    // be copied.
    return std::move(file.bytes);
}

}  // namespace support
