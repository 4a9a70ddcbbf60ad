/*
 * Turns the text of a selector into a Selector and then applies that to the points or polygons of
 * an object's foreground layers. parseSelection works on the text alone and knows nothing of the
 * scene, so an index too large for the object is found only in applySelection. That second step
 * lines up the foreground elements in one list, checks the indices against it, and sets or clears
 * the selected flag of those that match. Elements that don't match keep their flag, so successive
 * selectors add up.
 */
#include "selection.h"

#include <charconv>

#include "display_text.h"
#include "type_code.h"

namespace engine {

namespace {

bool parseNumber(std::string_view text, uint32_t &number)
{
    // from_chars takes no sign or space for an unsigned number and reports overflow, and the end
    // must be reached, so "+4", "4x" and "4294967296" all fail.
    if (text.empty()) return false;
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    return fault == std::errc() && end == text.data() + text.size();
}

// "0,4-9": single indices and inclusive ranges, separated by commas.
bool parseRanges(std::string_view text, std::vector<IndexRange> &ranges)
{
    // Each round takes the item before the next comma. "0,4-9" gives {0,0} and then {4,9}; "9-4"
    // fails, and so does "0,", whose last item is empty.
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        size_t dash = item.find('-');
        IndexRange range{};
        if (dash == std::string_view::npos) {
            if (!parseNumber(item, range.first)) return false;
            range.last = range.first;
        } else if (!parseNumber(item.substr(0, dash), range.first) || !parseNumber(item.substr(dash + 1), range.last) ||
                   range.last < range.first) {
            return false;
        }
        ranges.push_back(range);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

bool hasTagText(modeller::Scene &scene, modeller::PolygonIndex polygon, LWID type, const std::string &name)
{
    // An element without a tag of this type gives null here and matches no name.
    const char *text = scene.tagText(polygon, type);
    return text && namesText(name, text);
}

}  // namespace

bool parseSelection(std::string_view text, Selector &selector, std::string &error)
{
    selector = {};
    // The message is set before parsing so that each failing return can share it. It is there
    // after a success too, so only the return value tells the outcome.
    error = "\"" + std::string(text) +
            "\" is no selection: use none, pol:all, pol:0,4-9, pol:type=BONE, pol:surf=NAME, pol:part=NAME, "
            "pnt:all or pnt:0,4-9";
    if (text == "none") return true;
    if (text.starts_with("pol:")) selector.target = Selector::Target::Polygons;
    else if (text.starts_with("pnt:")) selector.target = Selector::Target::Points;
    else return false;
    std::string_view rest = text.substr(4);
    if (rest == "all") return true;
    if (selector.target == Selector::Target::Polygons) {
        if (rest.starts_with("type=")) {
            selector.filter = Selector::Filter::Type;
            return parseTypeCode(rest.substr(5), selector.type);
        }
        // Both prefixes are five characters long, which substr(5) below relies on.
        for (auto [prefix, filter] : {std::pair{"surf=", Selector::Filter::Surface},
                                      std::pair{"part=", Selector::Filter::Part}}) {
            if (!rest.starts_with(prefix)) continue;
            selector.filter = filter;
            selector.name = rest.substr(5);
            return true;
        }
    }
    // Whatever is left must be indices, so "pnt:type=BONE" ends here and fails as a number.
    selector.filter = Selector::Filter::Indices;
    return parseRanges(rest, selector.ranges);
}

bool applySelection(modeller::Scene &scene, uint32_t object, const Selector &selector, bool select, std::string &error,
                    size_t *matched)
{
    if (selector.target == Selector::Target::Nothing) {
        // This clears the selection whatever select says, and matched is not written.
        scene.clearSelection();
        return true;
    }

    // the elements in the host's order
    const modeller::Object &owner = scene.object(object);
    bool polygons = selector.target == Selector::Target::Polygons;
    std::vector<uint32_t> elements;
    // Indices run on from one layer to the next: with 3 polygons in the first foreground layer and
    // 2 in the second, pol:3 is the first polygon of the second.
    for (uint32_t layer : owner.foregroundInHostOrder()) {
        if (polygons)
            for (modeller::PolygonIndex polygon : owner.layers[layer].polygons)
                elements.push_back(indexValue(polygon));
        else
            for (modeller::PointIndex point : owner.layers[layer].points)
                elements.push_back(indexValue(point));
    }

    // indices must all be there before anything changes
    for (const IndexRange &range : selector.ranges)
        if (range.last >= elements.size()) {
            // Testing last is enough because parseRanges refuses a range whose first is greater.
            error = std::string(polygons ? "polygon" : "point") + " index " + std::to_string(range.last) +
                    " is past the last one: the foreground layers hold " + std::to_string(elements.size()) +
                    (polygons ? " polygons" : " points");
            return false;
        }

    // Counts marks, so overlapping ranges count an element again: "0-2,1" gives 4.
    size_t named = 0;
    auto mark = [&](uint32_t element) {
        ++named;
        if (polygons)
            scene.polygon(modeller::PolygonIndex{element}).selected = select;
        else
            scene.point(modeller::PointIndex{element}).selected = select;
    };
    switch (selector.filter) {
    case Selector::Filter::All:
        for (uint32_t element : elements) mark(element);
        break;
    case Selector::Filter::Indices:
        // The 64-bit counter can pass any 32-bit last, so the loop ends without wrapping round to
        // 0.
        for (const IndexRange &range : selector.ranges)
            for (uint64_t i = range.first; i <= range.last; ++i) mark(elements[i]);
        break;
    case Selector::Filter::Type:
        for (uint32_t element : elements)
            if (scene.polygon(modeller::PolygonIndex{element}).type == selector.type) mark(element);
        break;
    case Selector::Filter::Surface:
        for (uint32_t element : elements)
            if (hasTagText(scene, modeller::PolygonIndex{element}, lwid("SURF"), selector.name)) mark(element);
        break;
    case Selector::Filter::Part:
        for (uint32_t element : elements)
            if (hasTagText(scene, modeller::PolygonIndex{element}, lwid("PART"), selector.name)) mark(element);
        break;
    }
    if (matched) *matched = named;
    return true;
}

}  // namespace engine
