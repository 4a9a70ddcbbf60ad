/*
 * Turns typed text into a PanelAnswer and a PanelAnswer back into words; list entries count from 1
 * in text and from 0 inside, so parsing subtracts 1 and describing adds it.
 */
#include "answers.h"

#include <charconv>

#include "display_text.h"

namespace cli {

modeller::PanelAnswer parseAnswer(std::string_view text)
{
    using modeller::PanelAnswer;
    if (text == "cancel") return PanelAnswer::cancel();
    int number = 0;
    if (text.size() > 1 && text[0] == '#') {
        auto [end, fault] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
        // The number must fill the rest of the text: "#2" becomes index 1, while "#0" and "#2x"
        // stay typed text.
        if (fault == std::errc() && end == text.data() + text.size() && number >= 1)
            return PanelAnswer::withIndex(number - 1);
    }
    return PanelAnswer::withText(std::string(text));
}

std::string answerText(const modeller::PanelAnswer &answer)
{
    using Kind = modeller::PanelAnswer::Kind;
    switch (answer.kind) {
    case Kind::Text: return "text \"" + displayText(answer.text) + "\"";
    case Kind::Index: return "entry #" + std::to_string(answer.number + 1);
    case Kind::Untouched: return "Enter";
    case Kind::Cancel: return "cancel";
    default: return modeller::describeAnswer(answer);
    }
}

}  // namespace cli
