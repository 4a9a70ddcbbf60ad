// Selectors of `--select` and `--deselect`: which points or polygons of the foreground layers
// a step selects or deselects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modeller/scene/scene.h"

namespace engine {

struct IndexRange {
    uint32_t first;
    uint32_t last;  // inclusive
};

struct Selector {
    enum class Target { Nothing, Polygons, Points };  // Nothing: `none`, which clears every selection
    enum class Filter { All, Indices, Type, Surface, Part };
    Target target = Target::Nothing;
    Filter filter = Filter::All;
    std::vector<IndexRange> ranges;  // Filter::Indices
    LWID type = 0;                   // Filter::Type
    std::string name;                // Filter::Surface, Filter::Part
};

// False with the reason in error when the text is no selector.
bool parseSelection(std::string_view text, Selector &selector, std::string &error);

// Selects (or deselects) what the selector names among the foreground layers of the object,
// indices counted over those layers in the host's order. False when an index is past the last element.
// matched, when given, counts the elements the selector named, whether or not they were selected before.
bool applySelection(modeller::Scene &scene, uint32_t object, const Selector &selector, bool select, std::string &error,
                    size_t *matched = nullptr);

}  // namespace engine
