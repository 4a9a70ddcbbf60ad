// What an object's LWO2 file held that the scene does not model, so that writing the object again
// gives the file back: the bytes at the end of each LAYR, the maps each layer listed with their
// options, the chunks kept byte for byte, and the order of the tag types. The reader fills it and
// the writer follows it; an object built in code has none and is written in the writer's own order.
// The object keeps it as the data of its format (KeptByFormat).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "modeller/scene/scene.h"

namespace modeller {

// A vertex map as one layer of a file held it, so that its options and an empty map survive a
// round trip. Most maps have no options: theirs are held apart, so that a file of many maps costs
// a name and a few words for each.
struct LayerMapRecord {
    LayerMapRecord(LWID mapChunk, LWID mapType, std::string mapName)
        : chunk(mapChunk), type(mapType), name(std::move(mapName))
    {
    }
    LayerMapRecord(const LayerMapRecord &other)
        : chunk(other.chunk), type(other.type), name(other.name),
          options(other.options ? std::make_unique<Options>(*other.options) : nullptr)
    {
    }
    LayerMapRecord(LayerMapRecord &&) = default;
    LayerMapRecord &operator=(const LayerMapRecord &other) { return *this = LayerMapRecord(other); }
    LayerMapRecord &operator=(LayerMapRecord &&) = default;

    LWID chunk = 0;  // VMAP or VMAD
    LWID type = 0;
    std::string name;
    // A VMAP of a map the layer lists already, with options of its own in front of it. The scene
    // holds one set of values per map, so such a chunk is kept as the point where the values are
    // split again: the layer's points from `firstPoint` up to the next part's go after `options`.
    // That keeps each VMPA in front of a VMAP of its map, as the file had it.
    struct LaterPart {
        uint32_t firstPoint = 0;  // in the layer; parts come by ascending firstPoint
        std::vector<uint8_t> options;
    };
    struct Options {
        std::optional<std::vector<uint8_t>> first;  // the VMPA body that came right before the map
        std::vector<LaterPart> laterParts;
    };
    std::unique_ptr<Options> options;  // none while the map has neither

    // the VMPA body in front of the map, or null
    const std::vector<uint8_t> *firstOptions() const { return options && options->first ? &*options->first : nullptr; }
    std::span<const LaterPart> laterParts() const
    {
        return options ? std::span<const LaterPart>(options->laterParts) : std::span<const LaterPart>();
    }
    Options &madeOptions()
    {
        if (!options) options = std::make_unique<Options>();
        return *options;
    }
};

// What one layer of the file held beyond the scene's layer.
struct Lwo2LayerLayout {
    std::vector<uint8_t> extraHeader;      // LAYR bytes after the parent field, kept as read
    std::vector<LayerMapRecord> fileMaps;  // the maps the file had on this layer, in its order
};

// A chunk of a file that the scene does not model, kept byte for byte with its place.
struct KeptChunk {
    LWID id = 0;
    std::vector<uint8_t> body;
    uint32_t layersBefore = 0;  // how many layers the file had opened before it
};

struct Lwo2Layout : KeptByFormat {
    std::vector<Lwo2LayerLayout> layers;  // by layer index; a layer added since the read has none
    std::vector<KeptChunk> keptChunks;    // what the file held beyond the mesh, in file order
    std::vector<LWID> tagOrder;           // polygon tag types in the order the file first used them

    // A layer's part, empty for a layer the file did not have.
    const Lwo2LayerLayout &layer(uint32_t index) const;
    // The same to fill, made for a layer that has none.
    Lwo2LayerLayout &layer(uint32_t index);

    const char *format() const override;
};

// The object's layout: an empty one for an object that has none (built in code, or read from a
// file of another format).
const Lwo2Layout &layoutOf(const Object &object);
// The same to fill, made for an object that has none, in place of another format's data.
Lwo2Layout &layoutOf(Object &object);

}  // namespace modeller
