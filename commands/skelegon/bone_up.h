// The vector work behind Set_PTagBoneUp: a skelegon's bone-up vector is the unit vector at right
// angles to it, aimed at a reference point or along an axis, stored as the BNUP tag text.
#pragma once

#include "host/meshedit.h"

namespace tessivane {

struct Vec3 {
    double x, y, z;
};

// A point's position from its info record.
Vec3 positionOf(const EDPointInfo &info);

// 0 with `in` scaled to unit length into `out` (which may be `in`); 1 when `in` has no length,
// `out` then left as it was.
int vecNormalize(Vec3 &out, const Vec3 &in);

// 0 with `out` the unit vector along a x b; 1 with `out` the zero vector when a x b has no length.
// Both inputs are read before `out` is written, so `out` may be either of them.
int vecCrossUnit(Vec3 &out, const Vec3 &a, const Vec3 &b);

// The positions of the skelegon's second point (`end`) and first point (`start`). 1, with nothing
// filled, when the host gives no record for it or its points, or it has fewer than two points.
int skelegonEnds(const MeshEditOp *edit, LWPolID pol, Vec3 &end, Vec3 &start);

// Sets the skelegon's BNUP tag to "%.8f %.8f %.8f" of `up`.
void writeBoneUp(const MeshEditOp *edit, LWPolID pol, const Vec3 &up);

// Aims the skelegon's bone-up vector at `ref`, or along the unit vector `axis`, and writes it. A
// skelegon that cannot be read keeps its tag; a degenerate one gets the zero vector.
void boneUpFromPoint(const MeshEditOp *edit, LWPolID pol, const Vec3 &ref);
void boneUpFromAxis(const MeshEditOp *edit, LWPolID pol, const Vec3 &axis);

}  // namespace tessivane
