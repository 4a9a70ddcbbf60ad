#include "fuzz_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "modeller/formats/object_formats.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "support/lwo2_bytes.h"
#include "support/scene_checks.h"

namespace fuzz {

namespace {

[[noreturn]] void fault(const char *stage, const std::string &what)
{
    std::fprintf(stderr, "fuzz fault %s: %s\n", stage, what.c_str());
    std::abort();
}

using Chunk = std::pair<LWID, std::vector<uint8_t>>;

// The chunks of a file that read that the scene does not model, sorted; the reader has checked
// every size.
std::vector<Chunk> unmodelledChunks(std::span<const uint8_t> file)
{
    using namespace modeller::lwo2;
    std::vector<Chunk> chunks;
    for (const support::lwo2bytes::ChunkView &chunk : support::lwo2bytes::chunks(file)) {
        // An id missing from this list has its chunks compared byte for byte, so a kind the writer
        // may encode differently has to be listed or its rewriting counts as a loss.
        LWID id = chunk.id;
        if (id != kTags && id != kLayr && id != kPnts && id != kBbox && id != kVmap && id != kVmad && id != kPols &&
            id != kPtag)
            chunks.emplace_back(id, std::vector<uint8_t>(chunk.body.begin(), chunk.body.end()));
    }
    // std::set_difference needs both lists sorted; sorting by id and then bytes also makes the
    // chunks' order in the file irrelevant.
    std::sort(chunks.begin(), chunks.end());
    return chunks;
}

}  // namespace

void requireSound(const modeller::Scene &scene, uint32_t object, const char *stage)
{
    std::string faults = support::sceneFaults(scene, object);
    if (!faults.empty()) fault(stage, faults);
}

void requireReportedChanges(const support::SceneSnapshot &before, const modeller::Host &host, const char *stage)
{
    std::string mismatch =
        support::changeMismatch(before, support::snapshot(host.scene, host.currentObject), host.changes);
    if (!mismatch.empty()) fault(stage, mismatch);
}

void requireStableRoundTrip(const modeller::Scene &scene, uint32_t object, std::span<const uint8_t> file)
{
    std::vector<uint8_t> once, twice;
    modeller::ObjectFileError error;
    // a TAGS list may hold more texts than a polygon tag can name; anything else that reads writes
    if (!modeller::writeObject(scene, object, once, error)) {
        if (scene.object(object).texts.size() > 0xFFFF) return;
        fault("writing", error.message());
    }
    // every chunk the scene does not model comes out as often as it went in, at least
    std::vector<Chunk> kept = unmodelledChunks(file), written = unmodelledChunks(once), lost;
    std::set_difference(kept.begin(), kept.end(), written.begin(), written.end(), std::back_inserter(lost));
    if (!lost.empty())
        fault("writing", "the file's " + modeller::lwidText(lost.front().first) + " chunk of " +
                             std::to_string(lost.front().second.size()) + " bytes is lost");

    modeller::Scene again;
    uint32_t reread;
    if (!modeller::readLwo2(again, once, "once.lwo", reread, error)) fault("reading what was written", error.message());
    requireSound(again, reread, "reading what was written");
    std::string difference = support::sceneDifference(scene, object, again, reread);
    if (!difference.empty()) fault("reading what was written", difference);
    if (!modeller::writeObject(again, reread, twice, error)) fault("writing again", error.message());
    if (once != twice) {
        size_t at = 0;
        while (at < once.size() && at < twice.size() && once[at] == twice[at])
            ++at;
        fault("writing again", "the bytes differ from offset " + std::to_string(at) + " (" +
                                   std::to_string(once.size()) + " and " + std::to_string(twice.size()) + " bytes)");
    }
}

}  // namespace fuzz
