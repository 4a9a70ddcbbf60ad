// Panel answers as `--answer` gives them and as the report describes them.
#pragma once

#include <string>
#include <string_view>

#include "modeller/hosting/host.h"

namespace engine {

// "cancel" in any case cancels; "#N" takes entry N of the field's presets or of the list, counted
// from 1 ("#0" and a number too large for any panel are errors); "=TEXT" is TEXT as it is, for a
// name such as "#2" or "cancel"; any other text is typed into the field (or names the list entry).
// False with the reason in error when the text cannot be an answer.
bool parseAnswer(std::string_view text, modeller::PanelAnswer &answer, std::string &error);

bool isCancel(std::string_view text);

// How the report names an answer: `text "smooth"`, `entry #2`, `Enter`, `cancel`.
std::string answerText(const modeller::PanelAnswer &answer);

}  // namespace engine
