// libFuzzer target for the page writer of `tessivane view`: the page of whatever reads is its
// data between the page's own texts, as a run of base64 arrays and a JSON header. No text of the
// object may end an element or open one (the data holds no '<' at all), every array is base64, and
// the geometry's arrays have the lengths the header's counts say. The page's own texts (three.js,
// its style and script) are the build's and checked there (viewer/embed_page.cmake); this target
// is built with short ones of its own, so that each input costs its data, not two megabytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "modeller/formats/object_formats.h"
#include "viewer/page_text.h"
#include "viewer/view_page.h"

namespace viewer {

const std::string_view kPageBeforeTitle = "<!doctype html><title>";
const std::string_view kPageBeforeData = "</title><body>\n";
const std::string_view kPageAfterData = "</body>\n";

}  // namespace viewer

namespace {

[[noreturn]] void fault(const std::string &what)
{
    std::fprintf(stderr, "fuzz fault writing the page: %s\n", what.c_str());
    std::abort();
}

struct PageText : modeller::ByteSink {
    std::string text;
    bool write(const uint8_t *data, size_t size) override
    {
        text.append(reinterpret_cast<const char *>(data), size);
        return true;
    }
};

// The content of the element that opens with `open` at `at`; `at` moves past its end.
std::string_view element(std::string_view data, size_t &at, std::string_view open)
{
    if (data.substr(at, open.size()) != open) fault("expected " + std::string(open) + " at " + std::to_string(at));
    size_t start = at + open.size(), end = data.find("</script>\n", start);
    if (end == std::string_view::npos) fault("an element that does not end");
    at = end + 10;
    return data.substr(start, end - start);
}

// The block number the header gives `name`: the first such key, which is the geometry's. A text
// of the object cannot hold the key, as its quotes are escaped.
size_t blockOf(std::string_view header, const std::string &name)
{
    size_t key = header.find("\"" + name + "\":");
    if (key == std::string_view::npos) fault("no " + name + " in the header");
    return std::strtoul(std::string(header.substr(key + name.size() + 3, 12)).c_str(), nullptr, 10);
}

// Whether the header gives `name` one value for every element ({"all": value}) in place of an array.
bool oneForAll(std::string_view header, const std::string &name)
{
    size_t key = header.find("\"" + name + "\":");
    return key != std::string_view::npos && header.substr(key + name.size() + 3).starts_with("{\"all\":");
}

uint64_t countOf(std::string_view header, const std::string &name)
{
    size_t counts = header.find("\"counts\":{");
    if (counts == std::string_view::npos) fault("no counts in the header");
    return blockOf(header.substr(counts), name);
}

size_t decodedSize(std::string_view base64)
{
    size_t padding = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
    if (base64.size() % 4 != 0) fault("base64 of " + std::to_string(base64.size()) + " characters");
    return base64.size() / 4 * 3 - padding;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    modeller::Scene scene;
    uint32_t object;
    modeller::ObjectFileError error;
    if (!modeller::readObject(scene, {data, size}, "fuzz.lwo", object, error)) return 0;
    PageText page;
    if (!viewer::writeViewPage(scene, object, {}, page)) fault("the sink took everything, yet the page failed");

    // the page's own texts around its data
    std::string_view text = page.text;
    const std::string start = std::string(viewer::kPageBeforeTitle) + "fuzz.lwo" + std::string(viewer::kPageBeforeData);
    if (!text.starts_with(start) || !text.ends_with(viewer::kPageAfterData))
        fault("the page's own texts are not around its data");
    std::string_view pageData = text.substr(start.size(), text.size() - start.size() - viewer::kPageAfterData.size());

    // the arrays, numbered in order, then the header; nothing of the object opens or ends an element
    std::vector<std::string_view> blocks;
    size_t at = 0;
    while (pageData.substr(at).starts_with("<script type=\"text/plain\"")) {
        std::string open = "<script type=\"text/plain\" id=\"b" + std::to_string(blocks.size()) + "\">";
        blocks.push_back(element(pageData, at, open));
        if (blocks.back().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
            std::string_view::npos)
            fault("array " + std::to_string(blocks.size() - 1) + " is not base64");
    }
    std::string_view header = element(pageData, at, "<script type=\"application/json\" id=\"header\">");
    if (at != pageData.size()) fault("data after the header");
    for (char c : header)
        if (c == '<' || static_cast<unsigned char>(c) < 0x20) fault("the header holds '<' or a control character");

    // the geometry's arrays as long as the counts say
    const uint64_t points = countOf(header, "points"), polygons = countOf(header, "polygons"),
                   corners = countOf(header, "corners"), layerBytes = blockOf(header, "layerBytes");
    if (layerBytes != 2 && layerBytes != 4) fault("layers of " + std::to_string(layerBytes) + " bytes");
    const struct {
        const char *name;
        uint64_t bytes;
        bool column;  // may be one value for all its elements
    } arrays[] = {
        {"positions", 12 * points, false},         {"pointLayers", layerBytes * points, true},
        {"polygonStarts", 4 * (polygons + 1), false}, {"cornerPoints", 4 * corners, false},
        {"polygonLayers", layerBytes * polygons, true}, {"polygonTypes", polygons, true},
    };
    for (const auto &array : arrays) {
        if (array.column && oneForAll(header, array.name)) continue;
        size_t block = blockOf(header, array.name);
        if (block >= blocks.size()) fault(std::string(array.name) + " names no array");
        if (decodedSize(blocks[block]) != array.bytes)
            fault(std::string(array.name) + " holds " + std::to_string(decodedSize(blocks[block])) + " bytes, not " +
                  std::to_string(array.bytes));
    }
    return 0;
}
