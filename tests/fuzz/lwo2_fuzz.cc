// libFuzzer target for the LWO2 reader: any input either is refused or reads, and what reads
// writes a file that reads back and writes the same bytes again.
#include <cstdlib>

#include "modeller/lwo2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    modeller::Scene scene;
    uint32_t object;
    modeller::Lwo2Error error;
    if (!modeller::readLwo2(scene, {data, size}, "fuzz.lwo", object, error)) return 0;
    std::vector<uint8_t> once, twice;
    // a TAGS list may hold more texts than a polygon tag can name; anything else that reads writes
    if (!modeller::writeLwo2(scene, object, once, error)) {
        if (scene.object(object).texts.size() > 0xFFFF) return 0;
        std::abort();
    }
    modeller::Scene again;
    if (!modeller::readLwo2(again, once, "once.lwo", object, error)) std::abort();
    if (!modeller::writeLwo2(again, object, twice, error) || once != twice) std::abort();
    return 0;
}
