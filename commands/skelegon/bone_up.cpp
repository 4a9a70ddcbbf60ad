#include "bone_up.h"

#include <cmath>
#include <cstdio>

#include "module/codes.h"

namespace tessivane {

namespace {

Vec3 difference(const Vec3 &a, const Vec3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The unit component of `toward` at right angles to the unit direction `bone`: bone x (toward x
// bone) is toward - (toward . bone) bone. Zero when toward lies along the bone.
Vec3 perpendicularUnit(const Vec3 &bone, const Vec3 &toward)
{
    Vec3 normal;
    vecCrossUnit(normal, toward, bone);
    Vec3 up;
    vecCrossUnit(up, bone, normal);
    return up;
}

}  // namespace

Vec3 positionOf(const EDPointInfo &info)
{
    return {info.position[0], info.position[1], info.position[2]};
}

int vecNormalize(Vec3 &out, const Vec3 &in)
{
    // the sums in this order, so the BNUP texts come out the same to the last digit; a NaN
    // length is not greater than zero and counts as none
    double squared = (in.z * in.z + in.x * in.x) + in.y * in.y;
    if (!(squared > 0.0)) return 1;
    double scale = 1.0 / std::sqrt(squared);
    out = {in.x * scale, in.y * scale, in.z * scale};
    return 0;
}

int vecCrossUnit(Vec3 &out, const Vec3 &a, const Vec3 &b)
{
    Vec3 cross = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    double squared = (cross.x * cross.x + cross.y * cross.y) + cross.z * cross.z;
    if (!(squared > 0.0)) {
        out = {0.0, 0.0, 0.0};
        return 1;
    }
    double scale = 1.0 / std::sqrt(squared);
    out = {cross.x * scale, cross.y * scale, cross.z * scale};
    return 0;
}

int skelegonEnds(const MeshEditOp *edit, LWPolID pol, Vec3 &end, Vec3 &start)
{
    // the host's records are overwritten by its next call: copy out what is needed at once
    const EDPolygonInfo *polygon = edit->polyInfo(edit->state, pol);
    if (!polygon || polygon->numPnts < 2 || !polygon->points) return 1;
    LWPntID first = polygon->points[0];
    LWPntID second = polygon->points[1];

    const EDPointInfo *point = edit->pointInfo(edit->state, first);
    if (!point) return 1;
    Vec3 startPosition = positionOf(*point);
    point = edit->pointInfo(edit->state, second);
    if (!point) return 1;
    end = positionOf(*point);
    start = startPosition;
    return 0;
}

void writeBoneUp(const MeshEditOp *edit, LWPolID pol, const Vec3 &up)
{
    // unit or zero components need at most 35 characters; the buffer bounds anything else
    char text[64];
    std::snprintf(text, sizeof text, "%.8f %.8f %.8f", up.x, up.y, up.z);
    edit->polTag(edit->state, pol, BNUP, text);
}

void boneUpFromPoint(const MeshEditOp *edit, LWPolID pol, const Vec3 &ref)
{
    Vec3 end, start;
    if (skelegonEnds(edit, pol, end, start)) return;
    Vec3 toward = difference(ref, start);
    Vec3 bone = difference(end, start);
    // a degenerate bone or reference stays unscaled and ends as the zero vector
    vecNormalize(bone, bone);
    vecNormalize(toward, toward);
    writeBoneUp(edit, pol, perpendicularUnit(bone, toward));
}

void boneUpFromAxis(const MeshEditOp *edit, LWPolID pol, const Vec3 &axis)
{
    Vec3 end, start;
    if (skelegonEnds(edit, pol, end, start)) return;
    Vec3 bone = difference(end, start);
    vecNormalize(bone, bone);
    writeBoneUp(edit, pol, perpendicularUnit(bone, axis));
}

}  // namespace tessivane
