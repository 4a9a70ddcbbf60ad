/*
 * Runs a scene through write, read, check, compare and a second write, and stops at the first
 * stage that goes wrong. Every failure leaves through fault(), which aborts, so the lines after a
 * check may take its success for granted.
 */
#include "round_trip.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modeller/lwo2.h"
#include "support/scene_checks.h"

namespace fuzz {

namespace {

[[noreturn]] void fault(const char *stage, const std::string &what)
{
    std::fprintf(stderr, "fuzz fault %s: %s\n", stage, what.c_str());
    std::abort();
}

}  // namespace

void requireSound(const modeller::Scene &scene, uint32_t object, const char *stage)
{
    std::string faults = support::sceneFaults(scene, object);
    if (!faults.empty()) fault(stage, faults);
}

void requireStableRoundTrip(const modeller::Scene &scene, uint32_t object)
{
    std::vector<uint8_t> once, twice;
    modeller::Lwo2Error error;
    // a TAGS list may hold more texts than a polygon tag can name; anything else that reads writes
    if (!modeller::writeLwo2(scene, object, once, error)) {
        // Only the length of the text list excuses a failed write: with 65535 texts a failure is
        // still a fault, with 65536 the check ends quietly.
        if (scene.object(object).texts.size() > 0xFFFF) return;
        fault("writing", error.message());
    }
    modeller::Scene again;
    uint32_t reread;
    if (!modeller::readLwo2(again, once, "once.lwo", reread, error)) fault("reading what was written", error.message());
    requireSound(again, reread, "reading what was written");
    std::string difference = support::sceneDifference(scene, object, again, reread);
    if (!difference.empty()) fault("reading what was written", difference);
    if (!modeller::writeLwo2(again, reread, twice, error)) fault("writing again", error.message());
    if (once != twice) {
        size_t at = 0;
        // Stops at the first differing byte or at the end of the shorter buffer, so if one is a
        // prefix of the other, the offset is the shorter size.
        while (at < once.size() && at < twice.size() && once[at] == twice[at])
            ++at;
        fault("writing again", "the bytes differ from offset " + std::to_string(at) + " (" +
                                   std::to_string(once.size()) + " and " + std::to_string(twice.size()) + " bytes)");
    }
}

}  // namespace fuzz
