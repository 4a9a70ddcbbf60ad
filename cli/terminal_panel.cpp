/*
 * Asks for a panel's answer over a pair of text streams and ties that to a run's callbacks. The
 * ask callback made by terminalFace takes the progress line away, calls askInTerminal and brings
 * the line back. askInTerminal prints the panel once, then reads line after line until one makes
 * an answer or the input ends. Entries are numbered from 1 on screen and from 0 in answers, so the
 * display adds one and the answer takes it off again.
 */
#include "terminal_panel.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/answers.h"
#include "engine/display_text.h"

namespace cli {

namespace {

using modeller::PanelAnswer;
using modeller::PanelRecord;

bool isList(const PanelRecord &panel)
{
    return panel.service == PanelRecord::Service::Classic;
}

// The entry Enter takes: the list's entry shown, or the preset the field holds; -1 for none.
int defaultEntry(const PanelRecord &panel)
{
    // A list's index is passed on unchecked; one outside the entries simply leaves no entry
    // marked. A field's preset must equal the initial text exactly, and the first of two equal
    // presets wins.
    if (isList(panel)) return panel.initialIndex;
    auto preset = std::find(panel.entries.begin(), panel.entries.end(), panel.initialText);
    return preset == panel.entries.end() ? -1 : static_cast<int>(preset - panel.entries.begin());
}

void showPanel(const PanelRecord &panel, const std::string &opener, std::ostream &out)
{
    const bool list = isList(panel);
    const int shown = defaultEntry(panel);
    out << "\n" << opener << " opened panel \"" << engine::displayText(panel.title) << "\"\n";
    if (list) {
        out << "  list:\n";
    } else {
        std::string label = panel.labels.empty() ? std::string() : panel.labels.front();
        // The field line carries the mark only when no preset holds its text; otherwise the mark
        // goes to that preset's line below, so a field shows it once.
        out << "  field \"" << engine::displayText(label) << "\": \"" << engine::displayText(panel.initialText) << "\""
            << (shown < 0 ? "  (default)" : "") << "\n";
        if (!panel.entries.empty()) out << "  presets:\n";
    }
    for (size_t i = 0; i < panel.entries.size(); ++i)
        out << "    " << i + 1 << "  " << engine::displayText(panel.entries[i])
            << (static_cast<int>(i) == shown ? "  (default)" : "") << "\n";
    if (list)
        out << "Enter takes the default, a number or a name takes that entry, cancel cancels.\n";
    else
        out << "Enter keeps the default, a number takes that preset, other text is typed in\n"
               "(=TEXT types TEXT as it is, e.g. =2), cancel cancels.\n";
}

bool isNumber(const std::string &text)
{
    // The empty test is needed because all_of is true of an empty range. Signs are not digits, so
    // "-1" counts as text.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PanelAnswer askInTerminal(const PanelRecord &panel, const std::string &opener, std::istream &in, std::ostream &out)
{
    const bool list = isList(panel);
    const char *entry = list ? "entry" : "preset";
    showPanel(panel, opener, out);
    for (;;) {
        out << "> " << std::flush;
        std::string line;
        // Without this return the loop would never end, since each further read would fail too. A
        // last line without a line end is still read as an answer.
        if (!std::getline(in, line)) {
            out << "\n";
            return PanelAnswer::cancel();
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a console's line end
        if (line.empty()) return PanelAnswer::untouched();
        // Tested before numbers and names, so a list entry whose name reads as cancel is taken by
        // its number.
        if (engine::isCancel(line)) return PanelAnswer::cancel();
        if (isNumber(line)) {
            size_t number = 0;
            // Only digits get here, so end needs no check; a number too large for size_t sets
            // fault and is refused like one out of range.
            auto [end, fault] = std::from_chars(line.data(), line.data() + line.size(), number);
            // With five entries, "3" gives index 2, while "0" and "6" are refused and asked again.
            if (fault == std::errc() && number >= 1 && number <= panel.entries.size())
                return PanelAnswer::withIndex(static_cast<int>(number - 1));
            out << "no " << entry << " " << line << ": ";
            if (panel.entries.empty())
                out << "the panel has none";
            else
                out << "the " << (list ? "entries" : "presets") << " are numbered 1 to " << panel.entries.size();
            out << (list ? "" : " (=" + line + " types " + line + " into the field)") << "\n";
            continue;
        }
        // Only the first '=' comes off: "=2" means the text 2, "==2" the text =2. In a field, "="
        // alone types an empty text, which Enter does not.
        std::string text = line.starts_with('=') ? line.substr(1) : line;
        if (!list) return PanelAnswer::withText(text);
        if (std::any_of(panel.entries.begin(), panel.entries.end(),
                        [&](const std::string &name) { return engine::namesText(text, name); }))
            return PanelAnswer::withText(text);
        out << "no entry \"" << engine::displayText(text) << "\" in the list\n";
    }
}

engine::RunFace terminalFace(std::istream &in, std::ostream &out, Progress &progress)
{
    engine::RunFace face;
    // Both callbacks hold references, so the streams and the progress object must outlive the
    // returned face.
    face.phase = [&progress](const std::string &phase) { progress.phase(phase); };
    face.ask = [&](const modeller::PanelRecord &panel, const std::string &opener) {
        progress.suspend();
        modeller::PanelAnswer answer = askInTerminal(panel, opener, in, out);
        progress.resume();
        return answer;
    };
    return face;
}

}  // namespace cli
