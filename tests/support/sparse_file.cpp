/*
 * Builds the bytes of an LWO2 file in memory, gathering chunks in order: one point, the polygons
 * that use it, then the PTAG and VMAD chunks that refer to those polygons.
 */
#include "sparse_file.h"

#include <string>

#include "support/lwo2_bytes.h"

namespace support {

std::vector<uint8_t> sparseFile(uint32_t polygons, uint32_t tagTypes, uint32_t maps)
{
    using lwo2bytes::Bytes;
    std::vector<std::vector<uint8_t>> chunks;
    chunks.push_back(lwo2bytes::chunk("PNTS", Bytes().f4(0).f4(0).f4(0)));
    Bytes pols;
    pols.id("FACE");
    for (uint32_t i = 0; i < polygons; ++i)
        pols.u2(1).u2(0);
    chunks.push_back(lwo2bytes::chunk("POLS", pols));
    for (uint32_t t = 0; t < tagTypes; ++t) {
        // Counts in base 26 after the Z: t = 27 gives ZABB. Codes repeat from t = 17,576.
        const uint8_t code[] = {'Z', uint8_t('A' + t / 676 % 26), uint8_t('A' + t / 26 % 26), uint8_t('A' + t % 26)};
        // Needs at least one polygon; with 1,000, t = 2 lands on polygon 838.
        uint32_t polygon = t * 7919 % polygons;
        chunks.push_back(lwo2bytes::chunk("PTAG", Bytes().raw(code).u2(polygon).u2(t % 100)));
    }
    for (uint32_t m = 0; m < maps; ++m) {
        Bytes map = Bytes().id("WGHT").u2(1).s0("m" + std::to_string(m));
        map.u2(0).u2(m * 7919 % polygons).u4(0x3F800000);
        chunks.push_back(lwo2bytes::chunk("VMAD", map));
    }
    return lwo2bytes::form(chunks);
}

}  // namespace support
