// Scan callbacks that collect the selected elements into the ElementList handed to the scan. A
// plain scan visits every element and its callback tests the selected flag; a fast scan delivers
// the selected elements only, so its callback takes each one. Both let the scan run to its end.
#pragma once

#include "element_list.h"
#include "host/meshedit.h"

namespace tessivane {

inline EDError collectSelected(void *data, const EDPointInfo *info)
{
    if (info->flags & EDDF_SELECT) static_cast<ElementList<LWPntID> *>(data)->append(info->pnt);
    return EDERR_NONE;
}

inline EDError collectSelected(void *data, const EDPolygonInfo *info)
{
    if (info->flags & EDDF_SELECT) static_cast<ElementList<LWPolID> *>(data)->append(info->pol);
    return EDERR_NONE;
}

inline EDError collectDelivered(void *data, LWPntID pnt)
{
    static_cast<ElementList<LWPntID> *>(data)->append(pnt);
    return EDERR_NONE;
}

inline EDError collectDelivered(void *data, LWPolID pol)
{
    static_cast<ElementList<LWPolID> *>(data)->append(pol);
    return EDERR_NONE;
}

}  // namespace tessivane
