// The page of `tessivane view` as the build makes it (viewer/embed_page.cmake): the text before the
// object's data and the text after it, with its style, its script and three.js inside.
#pragma once

#include <string_view>

namespace viewer {

extern const std::string_view kPageBeforeData;
extern const std::string_view kPageAfterData;

}  // namespace viewer
