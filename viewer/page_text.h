// The page of `tessivane view` as the build makes it (viewer/embed_page.cmake): the text before the
// file's name in its title, the text from there to the object's data and the text after it, with
// its style, its script and three.js inside.
#pragma once

#include <string_view>

namespace viewer {

extern const std::string_view kPageBeforeTitle;
extern const std::string_view kPageBeforeData;
extern const std::string_view kPageAfterData;

}  // namespace viewer
