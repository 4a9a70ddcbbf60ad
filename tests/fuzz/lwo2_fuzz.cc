// libFuzzer target for the LWO2 reader: any input either is refused or reads into a sound scene,
// and what reads writes a file that reads back as the same scene and writes the same bytes again.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"
#include "modeller/lwo2/lwo2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    modeller::Scene scene;
    uint32_t object;
    modeller::ObjectFileError error;
    if (!modeller::readLwo2(scene, {data, size}, "fuzz.lwo", object, error)) return 0;
    fuzz::requireSound(scene, object, "reading");
    fuzz::requireStableRoundTrip(scene, object, {data, size});
    return 0;
}
