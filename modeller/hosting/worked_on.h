// What a command is handed when it runs: the foreground layers, the selection mode, how many points
// and polygons of those layers are selected, and the last selected point and polygon as the host
// delivers them, which the copying commands copy from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "modeller/hosting/host.h"

namespace modeller {

struct SourceElement {
    bool polygon = true;  // or a point
    uint32_t index = 0;   // counted over the foreground layers in the host's order, as selectors count
    int layer = 0;        // the layer it lies on, numbered from 1
};

struct WorkedOn {
    std::vector<int> layers;  // numbered from 1, in the host's order
    int mode = 0;             // LWM_MODE_*
    uint32_t points = 0, selectedPoints = 0;
    uint32_t polygons = 0, selectedPolygons = 0;
    // the last selected element the host delivers: the highest selected index of the last
    // foreground layer that holds a selected one
    std::optional<SourceElement> lastPoint, lastPolygon;
    std::optional<SourceElement> source;  // the copying commands, when they have two or more elements to copy among
};

// Read from the host just before the command runs: the command scans what is selected then. The
// source is left for whoever knows what the command copies from.
WorkedOn workedOn(const Host &host);

// "points", "polygons" or "other", as --mode names them.
const char *modeName(int mode);

}  // namespace modeller
