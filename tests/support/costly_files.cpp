#include "costly_files.h"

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
    for (uint32_t polygon = polygons; polygon-- > 0;)
        for (uint32_t point = points; --point > 0;)
            vmad.vx(point).vx(polygon).f4(float(point));
    return lwo2bytes::form({lwo2bytes::chunk("PNTS", pnts), lwo2bytes::chunk("POLS", pols),
                            lwo2bytes::chunk("VMAD", vmad)});
}

}  // namespace support
