// The vertex map eraser shared by Clear_NORM and Clear_APSL: removes one map's per-polygon and
// per-point values from every corner of the selected polygons.
#pragma once

#include <cstdint>

#include "host/meshedit.h"
#include "host/types.h"

namespace tessivane {

// One run of the eraser. The activation fills the map's identity; the driver stores the edit
// (and, for NORM, the chosen name) before the scan, whose callbacks raise `removed`.
struct VMapEraseJob {
    const MeshEditOp *edit;
    const char *name;
    const char *typeText;
    LWID type;
    int32_t dim;
    int32_t removed;
};

// The activation result: 0 when the command ran, 2 when a service is missing or the edit refused.
int eraseVMap(GlobalFunc global, MeshEditBegin *begin, VMapEraseJob *job);

// Removes the job's values from the corners of one polygon, `points` in corner order.
void eraseCornerValues(const MeshEditOp *edit, VMapEraseJob *job, LWPolID polygon, const LWPntID *points,
                       int count);

}  // namespace tessivane
