// "Did you mean": the known name closest to a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ": did you mean NAME?" for the candidate within a few edits of what was given (letter case
// counts as no edit), or an empty text when none is that close.
std::string didYouMean(std::string_view given, const std::vector<std::string> &candidates);

// That candidate itself, or null when none is that close.
const std::string *closestName(std::string_view given, const std::vector<std::string> &candidates);

}  // namespace engine
