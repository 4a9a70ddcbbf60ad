/*
 * Turns the text of one `--answer` option into a panel answer, and turns an answer back into words
 * for the report. Reading goes from the most special form to plain text, so the order of the tests
 * decides what a text means. Entry numbers count from 1 in text and from 0 in the answer, and each
 * direction converts.
 */
#include "answers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "display_text.h"

namespace engine {

bool isCancel(std::string_view text)
{
    constexpr std::string_view kCancel = "cancel";
    // Only the typed side is lowered, so kCancel must stay in lower case. The cast keeps negative
    // char values out of std::tolower, where they are undefined.
    return std::equal(text.begin(), text.end(), kCancel.begin(), kCancel.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool parseAnswer(std::string_view text, modeller::PanelAnswer &answer, std::string &error)
{
    using modeller::PanelAnswer;
    if (isCancel(text)) {
        answer = PanelAnswer::cancel();
        return true;
    }
    if (text.starts_with('=')) {
        answer = PanelAnswer::withText(std::string(text.substr(1)));
        return true;
    }
    // A lone "#" or "#2a" is not a number and falls through to typed text.
    bool digits = text.size() > 1 && text[0] == '#' &&
                  std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        answer = PanelAnswer::withText(std::string(text));
        return true;
    }
    int number = 0;
    auto [end, fault] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    // Overflow sets fault and "#0" gives 0; both are refused, with answer left unchanged. "#3"
    // becomes index 2.
    if (fault != std::errc() || number < 1) {
        error = "--answer " + std::string(text) + ": entries are counted from 1 (=" + std::string(text) +
                " types the text itself)";
        return false;
    }
    answer = PanelAnswer::withIndex(number - 1);
    return true;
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

}  // namespace engine
