// The surfaces and images read from the SURF and CLIP chunks an object keeps: the fields a chunk
// holds, and nothing read past a chunk cut short at any byte.
#include <gtest/gtest.h>

#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "support/lwo2_bytes.h"

namespace {

using support::lwo2bytes::Bytes;

// A sub-chunk: id, two-byte size, body, pad.
Bytes sub(const char *code, const Bytes &body)
{
    // The size counts the body alone. An odd body gets one zero byte after it that the size leaves
    // out, so a body of 5 bytes is stored as size 5 followed by 6 bytes.
    Bytes bytes;
    bytes.id(code).u2(static_cast<uint32_t>(body.bytes.size())).raw(body.bytes);
    if (body.bytes.size() % 2) bytes.raw({0});
    return bytes;
}

Bytes surfaceBody()
{
    // IMAG comes last in the block and the block last in the surface, so a cut at any byte loses
    // part of the image index 3. The cut test relies on this order when it expects no clips from a
    // shortened surface.
    Bytes block;
    block.raw(sub("IMAP", Bytes().s0("\x80").raw(sub("CHAN", Bytes().id("COLR")).bytes)).bytes)
        .raw(sub("IMAG", Bytes().vx(3)).bytes);
    Bytes body;
    body.s0("Skin")
        .s0("Base")
        .raw(sub("COLR", Bytes().f4(1).f4(0.5f).f4(0.25f).vx(0)).bytes)
        .raw(sub("SMAN", Bytes().f4(0.5f)).bytes)
        .raw(sub("BLOK", block).bytes);
    return body;
}

Bytes clipBody()
{
    Bytes body;
    // The index 3 is the one the surface's IMAG names. The body ends in two strings, and the tests
    // expect fileName to be the first of them, "shots/frame", without the ".png" that follows.
    body.u4(3).raw(sub("ISEQ", Bytes().raw({3, 0}).u2(0).u2(0).u2(1).u2(9).s0("shots/frame").s0(".png")).bytes);
    return body;
}

modeller::ObjectSurfaces read(const std::vector<uint8_t> &surface, const std::vector<uint8_t> &clip)
{
    modeller::Object object;
    modeller::Lwo2Layout &layout = modeller::layoutOf(object);
    layout.keptChunks.push_back({lwid("SURF"), surface, 0});
    layout.keptChunks.push_back({lwid("CLIP"), clip, 0});
    return modeller::readLwo2Surfaces(object);
}

TEST(Lwo2Surfaces, FieldsOfSurfacesAndClips)
{
    modeller::ObjectSurfaces found = read(surfaceBody().bytes, clipBody().bytes);
    ASSERT_EQ(found.surfaces.size(), 1u);
    const modeller::SurfaceRecord &skin = found.surfaces[0];
    EXPECT_EQ(skin.name, "Skin");
    EXPECT_EQ(skin.source, "Base");
    ASSERT_TRUE(skin.colour);
    EXPECT_EQ(*skin.colour, (std::array<float, 3>{1, 0.5f, 0.25f}));
    EXPECT_EQ(skin.smoothingAngle, 0.5f);
    EXPECT_EQ(skin.clips, std::vector<uint32_t>{3});
    ASSERT_EQ(found.clips.size(), 1u);
    EXPECT_EQ(found.clips[0].index, 3u);
    EXPECT_EQ(found.clips[0].kind, "sequence");
    EXPECT_EQ(found.clips[0].fileName, "shots/frame");
}

// Cut at every byte, a chunk gives the fields before the cut whole and none after it.
TEST(Lwo2Surfaces, ChunksCutShortGiveWhatTheyHoldWhole)
{
    const std::vector<uint8_t> surface = surfaceBody().bytes, clip = clipBody().bytes;
    for (size_t size = 0; size < std::max(surface.size(), clip.size()); ++size) {
        SCOPED_TRACE(size);
        // Each cut is clamped to its own chunk's length, so once size passes the shorter chunk,
        // that one is read whole while the longer one is still being cut.
        std::vector<uint8_t> cutSurface(surface.begin(), surface.begin() + std::min(size, surface.size()));
        std::vector<uint8_t> cutClip(clip.begin(), clip.begin() + std::min(size, clip.size()));
        modeller::ObjectSurfaces found = read(cutSurface, cutClip);
        // Even the empty chunk at size 0 must give one record, and the access to element 0 below
        // depends on it.
        ASSERT_EQ(found.surfaces.size(), 1u);
        const modeller::SurfaceRecord &skin = found.surfaces[0];
        EXPECT_TRUE(skin.name.empty() || skin.name == "Skin");
        // 0.25 is the last of the three components, so a colour taken from a body cut inside COLR
        // would fail here: it must be absent or complete.
        if (skin.colour) {
            EXPECT_EQ((*skin.colour)[2], 0.25f);
        }
        if (size < surface.size()) {
            EXPECT_TRUE(skin.clips.empty());
        }
        ASSERT_EQ(found.clips.size(), 1u);
        EXPECT_TRUE(found.clips[0].fileName.empty() || found.clips[0].fileName == "shots/frame");
    }
}

}  // namespace
