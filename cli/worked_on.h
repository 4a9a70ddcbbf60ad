// What a command step was handed: the foreground layers, the selection mode, how many points and
// polygons of those layers were selected, and for the copying commands the element copied from.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "modeller/hosting/host.h"

namespace cli {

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
    std::optional<SourceElement> source;  // the copying commands, when they have two or more elements to copy among
};

// Read from the host just before the command runs: the command scans what is selected then. The
// source is the last selected element the host delivers, which is the highest selected index of
// the last foreground layer that holds a selected one.
WorkedOn workedOn(const modeller::Host &host, std::string_view command);

// "points", "polygons" or "other", as --mode names them.
const char *modeName(int mode);

}  // namespace cli
