#include "terminal_panel.h"

#include <charconv>
#include <string>

#include "display_text.h"

namespace cli {

namespace {

using modeller::PanelAnswer;
using modeller::PanelRecord;

// A number from 1 to count, or 0.
size_t entryNumber(const std::string &text, size_t count)
{
    size_t number = 0;
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    bool whole = !text.empty() && fault == std::errc() && end == text.data() + text.size();
    return whole && number >= 1 && number <= count ? number : 0;
}

void showPanel(const PanelRecord &panel, std::ostream &out)
{
    bool list = panel.service == PanelRecord::Service::Classic;
    // names come from the file: shown decoded and escaped
    out << "\npanel \"" << displayText(panel.title) << "\"\n";
    if (list) {
        out << "  list:\n";
    } else {
        std::string label = panel.labels.empty() ? std::string() : panel.labels.front();
        out << "  field \"" << displayText(label) << "\": \"" << displayText(panel.initialText) << "\"\n";
        if (!panel.entries.empty()) out << "  presets:\n";
    }
    for (size_t i = 0; i < panel.entries.size(); ++i) {
        bool shown = list ? static_cast<int>(i) == panel.initialIndex : false;
        out << "    " << i + 1 << "  " << displayText(panel.entries[i]) << (shown ? "  (shown)" : "") << "\n";
    }
    if (list)
        out << "Enter takes the entry shown, a number takes that entry, a name takes the entry of that "
               "name, \"cancel\" cancels.\n";
    else
        out << "Enter keeps the field as it is, a number takes that preset, any other text is typed into "
               "the field, \"cancel\" cancels.\n";
}

}  // namespace

PanelAnswer askInTerminal(const PanelRecord &panel, std::istream &in, std::ostream &out)
{
    bool list = panel.service == PanelRecord::Service::Classic;
    showPanel(panel, out);
    for (;;) {
        out << "> " << std::flush;
        std::string line;
        if (!std::getline(in, line)) {
            out << "\n";
            return PanelAnswer::cancel();
        }
        if (line.empty()) return PanelAnswer::untouched();
        if (line == "cancel") return PanelAnswer::cancel();
        if (size_t number = entryNumber(line, panel.entries.size())) return PanelAnswer::withIndex(int(number - 1));
        if (!list) return PanelAnswer::withText(line);
        for (const std::string &entry : panel.entries)
            if (namesText(line, entry)) return PanelAnswer::withText(entry);
        out << "no entry \"" << displayText(line) << "\" in the list\n";
    }
}

}  // namespace cli
