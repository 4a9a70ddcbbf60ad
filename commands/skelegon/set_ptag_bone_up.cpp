// Set_PTagBoneUp: writes a bone-up vector (the BNUP tag) on every selected skelegon, aimed at the
// selected points (one each, in scan order, or one for all) or, with no point selected, along the
// positive axis the argument names: "X", "Z", anything else +Y.
#include <cstdio>
#include <cstring>

#include "bone_up.h"
#include "host/meshedit.h"
#include "host/services.h"
#include "module/arena.h"
#include "module/build_gates.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/element_list.h"
#include "module/service_fetch.h"

namespace tessivane {

namespace {

// Handed to all four scan callbacks; each list holds at most the host's count of its elements.
struct BoneUpScan {
    const MeshEditOp *edit;  // the fast polygon scan asks it for each polygon's type
    ElementList<LWPolID> skelegons;
    ElementList<LWPntID> points;
};

// Plain polygon scan: every polygon of the foreground layers, selection and type tested here.
EDError collectSkelegonPlain(void *data, const EDPolygonInfo *info)
{
    if ((info->flags & EDDF_SELECT) && info->type == BONE) static_cast<BoneUpScan *>(data)->skelegons.append(info->pol);
    return EDERR_NONE;
}

// Fast polygon scan: the selected polygons only, as bare handles.
EDError collectSkelegonFast(void *data, LWPolID pol)
{
    auto *scan = static_cast<BoneUpScan *>(data);
    if (scan->edit->polyType(scan->edit->state, pol) == BONE) scan->skelegons.append(pol);
    return EDERR_NONE;
}

EDError collectPointPlain(void *data, const EDPointInfo *info)
{
    if (info->flags & EDDF_SELECT) static_cast<BoneUpScan *>(data)->points.append(info->pnt);
    return EDERR_NONE;
}

EDError collectPointFast(void *data, LWPntID pnt)
{
    static_cast<BoneUpScan *>(data)->points.append(pnt);
    return EDERR_NONE;
}

// The axis named by the whole argument, case and all; the message that reports it.
const char *axisOf(const char *argument, Vec3 &axis)
{
    if (std::strcmp(argument, "X") == 0) {
        axis = {1.0, 0.0, 0.0};
        return "Set +X to BNUP.";
    }
    if (std::strcmp(argument, "Z") == 0) {
        axis = {0.0, 0.0, 1.0};
        return "Set +Z to BNUP.";
    }
    axis = {0.0, 1.0, 0.0};
    return "Set +Y to BNUP.";
}

}  // namespace

int activateSetPTagBoneUp(int, GlobalFunc global, void *local, void *)
{
    // services
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    bool fast = usesFastScan(fetchHostBuild(global));

    // edit
    auto *command = static_cast<LWModCommand *>(local);
    MeshEditOp *edit = command->editBegin(0, 0, 2);
    if (!edit) return 2;

    // preconditions: some polygon selected
    int selectedPolygons = edit->polyCount(edit->state, OPLYR_FG, EDCOUNT_SELECT);
    if (selectedPolygons <= 0) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        messages->warning("need skelegon", nullptr);
        return 0;
    }
    int selectedPoints = edit->pointCount(edit->state, OPLYR_FG, EDCOUNT_SELECT);

    // lists sized by the host's counts; no point list when no point is selected
    Arena arena;
    BoneUpScan scan = {edit,
                       {arena.allocate<LWPolID>(static_cast<size_t>(selectedPolygons)), selectedPolygons, 0, false},
                       {nullptr, 0, 0, false}};
    if (scan.skelegons.ids && selectedPoints > 0)
        scan.points = {arena.allocate<LWPntID>(static_cast<size_t>(selectedPoints)), selectedPoints, 0, false};
    if (!scan.skelegons.ids || (selectedPoints > 0 && !scan.points.ids)) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        messages->error("err", nullptr);
        return 0;
    }

    // scan the skelegons; any the host delivers beyond its count are not stored
    if (fast) edit->fastPolyScan(edit->state, collectSkelegonFast, &scan, OPLYR_FG, 1);
    else edit->polyScan(edit->state, collectSkelegonPlain, &scan, OPLYR_FG);
    int32_t skelegons = scan.skelegons.count;
    if (skelegons == 0) {
        edit->done(edit->state, EDERR_USERABORT, 0);
        messages->warning("need skelegon", nullptr);
        return 0;
    }

    // scan the points, likewise bounded by the host's count
    if (selectedPoints > 0) {
        if (fast) edit->fastPointScan(edit->state, collectPointFast, &scan, OPLYR_FG, 1);
        else edit->pointScan(edit->state, collectPointPlain, &scan, OPLYR_FG);
    }
    int32_t points = scan.points.count;

    // changes and message: pairing, one point for all, a mismatch, or the axis when no point came
    if (points > 0 && points == skelegons) {
        // a point the host cannot describe leaves its skelegon as it was
        for (int32_t i = 0; i < skelegons; ++i) {
            const EDPointInfo *info = edit->pointInfo(edit->state, scan.points.ids[i]);
            if (!info) continue;
            Vec3 ref = positionOf(*info);
            boneUpFromPoint(edit, scan.skelegons.ids[i], ref);
        }
        messages->info("Set to BNUP.", "done.");
    } else if (points == 1) {
        if (const EDPointInfo *info = edit->pointInfo(edit->state, scan.points.ids[0])) {
            Vec3 ref = positionOf(*info);
            for (int32_t i = 0; i < skelegons; ++i) boneUpFromPoint(edit, scan.skelegons.ids[i], ref);
        }
        messages->info("Set 1UpVec to BNUP.", "done.");
    } else if (points > 1) {
        char text[64];
        std::snprintf(text, sizeof text, "Pol&Pnt Mismatch. pol(%d):pnt(%d)", skelegons, points);
        messages->warning(text, nullptr);
    } else {
        // the argument is read only here, when no point is selected
        Vec3 axis;
        const char *message = axisOf(command->argument, axis);
        for (int32_t i = 0; i < skelegons; ++i) boneUpFromAxis(edit, scan.skelegons.ids[i], axis);
        messages->info(message, nullptr);
    }

    // done after the message; the arena releases the point list, then the skelegon list
    edit->done(edit->state, EDERR_NONE, 0);
    return 0;
}

}  // namespace tessivane
