// Panel answers as `--answer` gives them and as the report describes them.
#pragma once

#include <string>
#include <string_view>

#include "modeller/host.h"

namespace cli {

// "cancel" cancels, "#N" takes entry N of the list (from 1), any other text is typed into the field
// (or picks the list entry of that name).
modeller::PanelAnswer parseAnswer(std::string_view text);

// How the report names an answer: `text "smooth"`, `entry #2`, `Enter`, `cancel`.
std::string answerText(const modeller::PanelAnswer &answer);

}  // namespace cli
