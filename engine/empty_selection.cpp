#include "empty_selection.h"

#include <algorithm>

#include "display_text.h"
#include "modeller/io/file_text.h"
#include "suggest.h"

namespace engine {

EmptySelection emptySelection(modeller::Scene &scene, uint32_t object, const Selector &selector,
                              const std::string &given)
{
    EmptySelection empty;
    empty.selector = given;
    bool surface = selector.filter == Selector::Filter::Surface;
    if (!surface && selector.filter != Selector::Filter::Part) return empty;
    empty.tagType = surface ? "SURF" : "PART";
    const LWID type = surface ? lwid("SURF") : lwid("PART");
    const modeller::Object &owner = scene.object(object);
    for (uint32_t layer : owner.foregroundInHostOrder())
        for (modeller::PolygonIndex polygon : owner.layers[layer].polygons) {
            const char *text = scene.tagText(polygon, type);
            if (text && std::find(empty.values.begin(), empty.values.end(), text) == empty.values.end())
                empty.values.push_back(text);
        }
    // the near match is found among the values as they are shown
    std::vector<std::string> shown;
    for (const std::string &value : empty.values)
        shown.push_back(modeller::decodeText(value).utf8);
    if (const std::string *nearest = closestName(selector.name, shown))
        empty.nearest = empty.values[static_cast<size_t>(nearest - shown.data())];
    return empty;
}

std::string emptySelectionText(const EmptySelection &empty)
{
    if (empty.selector.empty())
        return empty.command + " ran with nothing selected: no --select came before it (--select pol:all "
                               "selects every polygon of the foreground layers)";
    std::string text = "--select " + displayText(empty.selector) + " selected nothing";
    if (empty.tagType.empty()) return text + " on the foreground layers";
    if (empty.values.empty()) return text + ": no polygon of the foreground layers has a " + empty.tagType + " tag";
    text += ": the " + empty.tagType + " values of the foreground layers are ";
    constexpr size_t kShown = 8;  // the JSON lists them all
    for (size_t i = 0; i < empty.values.size() && i < kShown; ++i)
        text += (i ? ", \"" : "\"") + displayText(empty.values[i]) + "\"";
    if (empty.values.size() > kShown) text += " and " + std::to_string(empty.values.size() - kShown) + " more";
    if (!empty.nearest.empty()) text += " (did you mean \"" + displayText(empty.nearest) + "\"?)";
    return text;
}

}  // namespace engine
