// Sel_BoneWGHT: makes the weight map that the first selected skelegon names in its BNWT tag the
// host's current weight map, through the host command "SELECTVMAP". The mesh is only read.
#include <cstring>

#include "host/meshedit.h"
#include "host/services.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/service_fetch.h"

namespace tessivane {

namespace {

struct SkelegonSearch {
    LWPolID skelegon;
};

// Plain scan on every build; the abort code ends it at the first selected skelegon.
EDError findSkelegon(void *data, const EDPolygonInfo *info)
{
    if (!(info->flags & EDDF_SELECT) || info->type != BONE) return EDERR_NONE;
    static_cast<SkelegonSearch *>(data)->skelegon = info->pol;
    return EDERR_USERABORT;
}

}  // namespace

int activateSelBoneWGHT(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    const LWObjectFuncs *objects = fetchObjectFuncs(global);
    if (!objects) return 2;

    // preconditions: some weight map to select, before the mesh is opened
    if (objects->numVMaps(WGHT) == 0) {
        messages->info("Not found WeightMap", nullptr);
        return 0;
    }

    // edit, only ever abandoned: nothing is changed
    auto *command = static_cast<LWModCommand *>(local);
    MeshEditOp *edit = command->editBegin(0, 0, 2);
    if (!edit) return 2;
    if (edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_SELECT) == 0) {
        messages->warning("Need Select", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // scan for the first selected skelegon
    SkelegonSearch search = {nullptr};
    edit->polyScan(edit->state, findSkelegon, &search, OPLYR_FG);
    if (!search.skelegon) {
        messages->warning("Not found Skelegon", nullptr);
        edit->done(edit->state, EDERR_USERABORT, 0);
        return 0;
    }

    // the name, used after done: the host keeps tag texts for the scene's life, so no copy
    const char *name = edit->polyTag(edit->state, search.skelegon, BNWT);
    edit->done(edit->state, EDERR_USERABORT, 0);
    if (!name) {
        messages->warning("Not assigned WeightMap", nullptr);
        return 0;
    }

    // the host command, with the map type and the name as its two string arguments
    LWCommandCode code = command->lookup(command->data, "SELECTVMAP");
    DynaValue arguments[2];
    std::memset(arguments, 0, sizeof arguments);
    arguments[0].str.type = DY_STRING;
    arguments[0].str.buf = const_cast<char *>("WGHT");
    arguments[1].str.type = DY_STRING;
    arguments[1].str.buf = const_cast<char *>(name);

    // message: only when the host reports success
    if (command->execute(command->data, code, 2, arguments, 1, nullptr) == 0) messages->info("Selected", name);
    return 0;
}

}  // namespace tessivane
