// Copy_PTag: copies the surface, part and sketch colour of the last selected polygon to the other
// selected polygons. The argument, a number from 1 to 7, chooses which of the three are copied.
#include <cstdlib>

#include "host/meshedit.h"
#include "host/services.h"
#include "module/arena.h"
#include "module/build_gates.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/element_list.h"
#include "module/element_scan.h"
#include "module/service_fetch.h"

namespace tessivane {

namespace {

constexpr int kCopySurface = 1;
constexpr int kCopyPart = 2;
constexpr int kCopyColour = 4;
constexpr int kCopyAll = kCopySurface | kCopyPart | kCopyColour;

// The argument is read as atoi reads it; no number, or one outside 1 to 7, copies everything.
// strtol saturates where atoi would overflow, so a huge number also lands outside the range.
int copyMaskOf(const char *argument)
{
    long value = std::strtol(argument, nullptr, 10);
    return value >= 1 && value <= kCopyAll ? static_cast<int>(value) : kCopyAll;
}

}  // namespace

int activateCopyPTag(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;

    // edit
    auto *command = static_cast<LWModCommand *>(local);
    MeshEditOp *edit = command->editBegin(0, 0, 2);
    if (!edit) return 2;

    // preconditions: a source and at least one target
    int selected = edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_SELECT);
    if (selected <= 1) {
        messages->warning("need 2 or more", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // room for the host's count of selected polygons
    Arena arena;
    ElementList<LWPolID> polygons{arena.allocate<LWPolID>(static_cast<size_t>(selected)), selected, 0, false};
    if (!polygons.ids) {
        messages->error("err", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // scan
    uintptr_t productInfo = reinterpret_cast<uintptr_t>(global(LWPRODUCTINFO_GLOBAL, 0));
    if (tagCopyUsesFastScan(productInfo)) edit->fastPolyScan(edit->state, collectDelivered, &polygons, OPLYR_FG, 1);
    else edit->polyScan(edit->state, collectSelected, &polygons, OPLYR_FG);

    // a scan that disagrees with the count either lost the source (the last delivered was not
    // stored) or left nothing to copy to: leave the mesh as it was
    if (polygons.overflow || polygons.count < 2) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // source: the last delivered; its texts stay the host's, all three read whatever is copied
    int32_t targets = polygons.count - 1;
    LWPolID source = polygons.ids[targets];
    const char *surface = edit->polyTag(edit->state, source, SURF);
    const char *part = edit->polyTag(edit->state, source, PART);
    const char *colour = edit->polyTag(edit->state, source, COLR);
    int mask = copyMaskOf(command->argument);

    // changes: one property to every target before the next; a missing tag is copied as its
    // absence, which removes it from the targets
    if (mask & kCopySurface)
        for (int32_t i = 0; i < targets; ++i) edit->polSurf(edit->state, polygons.ids[i], surface);
    if (mask & kCopyPart)
        for (int32_t i = 0; i < targets; ++i) edit->polTag(edit->state, polygons.ids[i], PART, part);
    if (mask & kCopyColour)
        for (int32_t i = 0; i < targets; ++i) edit->polTag(edit->state, polygons.ids[i], COLR, colour);

    // done; the arena releases the list
    edit->done(edit->state, EDERR_NONE, 1);
    return 0;
}

}  // namespace tessivane
