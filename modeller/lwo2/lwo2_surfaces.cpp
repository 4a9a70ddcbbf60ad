#include "modeller/lwo2/lwo2.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "lwo2_layout.h"

namespace modeller {

namespace {

// A bounded reader of big-endian fields; a field past the end leaves it failed, and every later
// read fails too.
struct Fields {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool failed = false;

    bool has(size_t count) const { return !failed && bytes.size() - at >= count; }

    void skip(size_t count)
    {
        if (has(count))
            at += count;
        else
            failed = true;
    }

    uint32_t u(size_t count)
    {
        if (!has(count)) {
            failed = true;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | bytes[at + i];
        at += count;
        return value;
    }

    float f4()
    {
        uint32_t word = u(4);
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }

    // S0: NUL-terminated, padded to an even length
    std::string s0()
    {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        if (failed || end == bytes.size()) {
            failed = true;
            return {};
        }
        std::string text(reinterpret_cast<const char *>(bytes.data() + at), end - at);
        at = std::min(bytes.size(), end + 1 + ((end + 1 - at) & 1));
        return text;
    }

    // VX: two bytes, or four when the first is 0xFF
    uint32_t vx()
    {
        if (has(1) && bytes[at] == 0xFF) return u(4) & 0xFFFFFF;
        return u(2);
    }
};

// Calls visit(id, body) for each sub-chunk (ID4, U2 size, body padded to an even length) from the
// reader's place to the end.
template <typename Visit> void subChunks(Fields fields, Visit visit)
{
    while (fields.has(6)) {
        LWID id = fields.u(4);
        size_t size = fields.u(2);
        if (!fields.has(size)) return;
        visit(id, fields.bytes.subspan(fields.at, size));
        fields.at += size + (size & 1);
        if (fields.at > fields.bytes.size()) return;
    }
}

SurfaceRecord readSurface(std::span<const uint8_t> body)
{
    Fields fields{body};
    SurfaceRecord surface;
    surface.name = fields.s0();
    surface.source = fields.s0();
    if (fields.failed) return surface;
    subChunks(fields, [&](LWID id, std::span<const uint8_t> data) {
        Fields value{data};
        if (id == lwid("COLR")) {
            std::array<float, 3> colour{value.f4(), value.f4(), value.f4()};
            if (!value.failed) surface.colour = colour;
        } else if (id == lwid("SMAN")) {
            float angle = value.f4();
            if (!value.failed) surface.smoothingAngle = angle;
        } else if (id == lwid("BLOK")) {
            // an image block names its clip in IMAG, after its header
            subChunks(value, [&](LWID blockId, std::span<const uint8_t> blockData) {
                Fields clip{blockData};
                uint32_t index = blockId == lwid("IMAG") ? clip.vx() : 0;
                if (blockId == lwid("IMAG") && !clip.failed && index != 0) surface.clips.push_back(index);
            });
        }
    });
    return surface;
}

ClipRecord readClip(std::span<const uint8_t> body)
{
    Fields fields{body};
    ClipRecord clip;
    clip.index = fields.u(4);
    if (fields.failed) return clip;
    subChunks(fields, [&](LWID id, std::span<const uint8_t> data) {
        if (!clip.kind.empty()) return;  // the first source sub-chunk tells what the clip is
        Fields value{data};
        if (id == lwid("STIL")) {
            clip.kind = "still";
        } else if (id == lwid("ISEQ")) {
            clip.kind = "sequence";
            value.skip(10);  // digits, flags, offset, reserved, start, end
        } else if (id == lwid("ANIM")) {
            clip.kind = "animation";
        } else if (id == lwid("STCC")) {
            clip.kind = "colour cycle";
            value.skip(4);  // lo, hi
        } else if (id == lwid("XREF")) {
            clip.kind = "reference";
            value.skip(4);  // the clip it refers to
        } else {
            return;
        }
        std::string name = value.s0();
        if (!value.failed) clip.fileName = name;
    });
    return clip;
}

}  // namespace

ObjectSurfaces readLwo2Surfaces(const Object &object)
{
    ObjectSurfaces found;
    for (const KeptChunk &chunk : layoutOf(object).keptChunks) {
        if (chunk.id == lwid("SURF")) found.surfaces.push_back(readSurface(chunk.body));
        if (chunk.id == lwid("CLIP")) found.clips.push_back(readClip(chunk.body));
    }
    return found;
}

}  // namespace modeller
