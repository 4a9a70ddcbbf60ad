#include "sparse_file.h"

#include <string>

namespace support {

namespace {

struct Bytes {
    std::vector<uint8_t> data;
    void u2(uint32_t value) { data.insert(data.end(), {uint8_t(value >> 8), uint8_t(value)}); }
    void u4(uint32_t value) { u2(value >> 16), u2(value & 0xFFFF); }
    void chunk(const char *id, const Bytes &body)
    {
        data.insert(data.end(), id, id + 4);
        u4(uint32_t(body.data.size()));
        data.insert(data.end(), body.data.begin(), body.data.end());
        if (body.data.size() & 1) data.push_back(0);
    }
};

}  // namespace

std::vector<uint8_t> sparseFile(uint32_t polygons, uint32_t tagTypes, uint32_t maps)
{
    Bytes chunks;
    Bytes points;
    for (int i = 0; i < 3; ++i)
        points.u4(0);
    chunks.chunk("PNTS", points);
    Bytes pols;
    pols.data.insert(pols.data.end(), {'F', 'A', 'C', 'E'});
    for (uint32_t i = 0; i < polygons; ++i)
        pols.u2(1), pols.u2(0);
    chunks.chunk("POLS", pols);
    for (uint32_t t = 0; t < tagTypes; ++t) {
        Bytes tag;
        tag.data.insert(tag.data.end(),
                        {'Z', uint8_t('A' + t / 676 % 26), uint8_t('A' + t / 26 % 26), uint8_t('A' + t % 26)});
        uint32_t polygon = t * 7919 % polygons;
        tag.u2(polygon), tag.u2(t % 100);
        chunks.chunk("PTAG", tag);
    }
    for (uint32_t m = 0; m < maps; ++m) {
        Bytes map;
        map.data.insert(map.data.end(), {'W', 'G', 'H', 'T'});
        map.u2(1);
        std::string name = "m" + std::to_string(m);
        map.data.insert(map.data.end(), name.begin(), name.end());
        map.data.push_back(0);
        if (name.size() % 2 == 0) map.data.push_back(0);
        map.u2(0), map.u2(m * 7919 % polygons), map.u4(0x3F800000);
        chunks.chunk("VMAD", map);
    }
    Bytes file;
    file.data.insert(file.data.end(), {'F', 'O', 'R', 'M'});
    file.u4(uint32_t(chunks.data.size() + 4));
    file.data.insert(file.data.end(), {'L', 'W', 'O', '2'});
    file.data.insert(file.data.end(), chunks.data.begin(), chunks.data.end());
    return file.data;
}

}  // namespace support
