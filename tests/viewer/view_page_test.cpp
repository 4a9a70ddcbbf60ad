// The page of `tessivane view` as the program writes it: the object's arrays decode to what the
// scene holds, and no text of the object can end the element that carries it. What the page shows
// is checked in a browser (view_page_check.mjs).
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "support/scene_builder.h"
#include "viewer/base64.h"
#include "viewer/view_page.h"

namespace {

using modeller::kNone;

// The page the program streams, as one text.
std::string pageText(const modeller::Scene &scene, uint32_t object)
{
    struct TextSink : modeller::ByteSink {
        std::string text;
        bool write(const uint8_t *data, size_t size) override
        {
            text.append(reinterpret_cast<const char *>(data), size);
            return true;
        }
    } sink;
    EXPECT_TRUE(viewer::writeViewPage(scene, object, {}, sink));
    return std::move(sink.text);
}

std::string base64(std::string_view text)
{
    std::string encoded;
    viewer::appendBase64(encoded, text.data(), text.size());
    return encoded;
}

TEST(ViewPage, Base64IsThatOfRfc4648)
{
    const std::pair<std::string, const char *> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (const auto &[text, encoded] : cases)
        EXPECT_EQ(base64(text), encoded) << text;
}

std::vector<uint8_t> decodeBase64(const std::string &text)
{
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const char *digit = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
        if (c == '=' || !digit) break;
        group = group << 6 | uint32_t(digit - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(group >> bits));
        }
    }
    return bytes;
}

// The page's header and its arrays, found as the page's script finds them.
struct Page {
    std::string text, header;

    explicit Page(std::string page) : text(std::move(page))
    {
        const std::string open = "<script type=\"application/json\" id=\"header\">";
        size_t start = text.find(open) + open.size();
        header = text.substr(start, text.find("</script>", start) - start);
    }
    // The first array named `name` after the header's key `section`.
    template <class Value> std::vector<Value> array(const std::string &name, const std::string &section = "file") const
    {
        std::smatch match;
        const std::string after = header.substr(header.find("\"" + section + "\":"));
        EXPECT_TRUE(std::regex_search(after, match, std::regex("\"" + name + "\":(\\d+)"))) << name;
        const std::string open = "<script type=\"text/plain\" id=\"b" + match[1].str() + "\">";
        size_t start = text.find(open) + open.size();
        std::vector<uint8_t> bytes = decodeBase64(text.substr(start, text.find("</script>", start) - start));
        std::vector<Value> values(bytes.size() / sizeof(Value));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(Value));
        return values;
    }
};

// A triangle and a quad sharing an edge: a surface on the quad, a colour per point on two points and
// per polygon on the triangle's first corner.
TEST(ViewPage, ArraysHoldTheObject)
{
    modeller::Host host;
    support::SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0), d = scene.point(0, 1, 0),
         e = scene.point(-1, 0.5f, 0);
    auto quad = scene.face({a, b, c, d});
    auto triangle = scene.face({a, d, e});
    scene.tag(quad, lwid("SURF"), "Skin");
    modeller::VMap &paint = scene.vmap(lwid("RGB "), "Paint", 3);
    scene.pointValue(paint, b, {1, 0, 0});
    scene.pointValue(paint, e, {0, 1, 0});
    scene.cornerValue(paint, a, triangle, {0, 0, 1});

    Page page(pageText(host.scene, scene.object));
    EXPECT_NE(page.header.find("\"counts\":{\"layers\":1,\"points\":5,\"polygons\":2,\"corners\":7}"),
              std::string::npos)
        << page.header;
    EXPECT_EQ(page.array<float>("positions"), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0.5f, 0}));
    EXPECT_EQ(page.array<uint32_t>("polygonStarts"), (std::vector<uint32_t>{0, 4, 7}));
    EXPECT_EQ(page.array<uint32_t>("cornerPoints"), (std::vector<uint32_t>{0, 1, 2, 3, 0, 3, 4}));
    // one layer and one polygon type: a value for all, not a column of it
    EXPECT_NE(page.header.find("\"pointLayers\":{\"all\":0}"), std::string::npos) << page.header;
    EXPECT_NE(page.header.find("\"polygonTypes\":{\"all\":0},\"polygonTypeNames\":[\"FACE\"]"), std::string::npos)
        << page.header;
    const uint32_t skin = host.scene.object(scene.object).textIndex.at("Skin");
    EXPECT_EQ(page.array<uint32_t>("values"), (std::vector<uint32_t>{skin, kNone}));
    EXPECT_EQ(page.array<uint32_t>("points", "maps"), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(page.array<float>("pointValues", "maps"), (std::vector<float>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(page.array<uint32_t>("corners", "maps"), (std::vector<uint32_t>{4}));  // the triangle's first corner
    EXPECT_EQ(page.array<float>("cornerValues", "maps"), (std::vector<float>{0, 0, 1}));
}

// An element's layer is as wide as the object's layer count needs: 16 bits up to 65,536 layers, 32
// bits past them, so that a polygon of layer 70,000 is not shown on layer 4,464.
TEST(ViewPage, LayersAreAsWideAsTheirCountNeeds)
{
    for (int layers : {2, 65536, 70001}) {
        SCOPED_TRACE(layers);
        modeller::Host host;
        support::SceneBuilder scene(host);
        for (int number = 1; number < layers; ++number)
            scene.layer(number, false);
        const uint32_t top = uint32_t(layers - 1);
        // a polygon on each end, so that the layers differ and are written as arrays
        scene.useLayer(0);
        scene.face({scene.point(0, 0, 0), scene.point(1, 0, 0), scene.point(0, 1, 0)});
        scene.useLayer(top);
        scene.face({scene.point(1, 0, 0), scene.point(1, 1, 0), scene.point(0, 1, 0)});

        Page page(pageText(host.scene, scene.object));
        const bool wide = layers > 65536;
        EXPECT_NE(page.header.find(wide ? "\"layerBytes\":4" : "\"layerBytes\":2"), std::string::npos);
        if (wide) {
            EXPECT_EQ(page.array<uint32_t>("pointLayers"), (std::vector<uint32_t>{0, 0, 0, top, top, top}));
            EXPECT_EQ(page.array<uint32_t>("polygonLayers"), (std::vector<uint32_t>{0, top}));
        } else {
            const uint16_t narrow = uint16_t(top);
            EXPECT_EQ(page.array<uint16_t>("pointLayers"), (std::vector<uint16_t>{0, 0, 0, narrow, narrow, narrow}));
            EXPECT_EQ(page.array<uint16_t>("polygonLayers"), (std::vector<uint16_t>{0, narrow}));
        }
    }
}

// A point at two corners of one polygon takes its per-polygon value at both, as the host evaluates it.
TEST(ViewPage, APointRepeatedInAPolygonShowsItsValueAtEachCorner)
{
    modeller::Host host;
    support::SceneBuilder scene(host);
    auto a = scene.point(0, 0, 0), b = scene.point(1, 0, 0), c = scene.point(1, 1, 0), d = scene.point(0, 1, 0);
    scene.face({b, c, d});
    auto bowtie = scene.face({a, b, a, c});
    modeller::VMap &normals = scene.vmap(lwid("NORM"), "Normals", 3);
    scene.cornerValue(normals, a, bowtie, {0, 0, 1});
    scene.cornerValue(normals, c, bowtie, {0, 1, 0});

    Page page(pageText(host.scene, scene.object));
    EXPECT_EQ(page.array<uint32_t>("corners", "maps"), (std::vector<uint32_t>{3, 5, 6}));
    EXPECT_EQ(page.array<float>("cornerValues", "maps"), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 1, 0}));
}

TEST(ViewPage, NoTextOfTheObjectEndsItsElement)
{
    modeller::Host host;
    support::SceneBuilder scene(host, "a</script><script>alert(1)</script>.lwo");
    auto face = scene.face({scene.point(0, 0, 0), scene.point(1, 0, 0), scene.point(0, 1, 0)});
    scene.tag(face, lwid("SURF"), "<!-- \"quoted\" \\ </SCRIPT>");
    Page page(pageText(host.scene, scene.object));
    EXPECT_EQ(page.header.find('<'), std::string::npos) << page.header;
    EXPECT_NE(page.header.find("\"a\\u003c/script>\\u003cscript>alert(1)\\u003c/script>.lwo\""), std::string::npos);
    EXPECT_NE(page.header.find("\"\\u003c!-- \\\"quoted\\\" \\\\ \\u003c/SCRIPT>\""), std::string::npos);
}

}  // namespace
