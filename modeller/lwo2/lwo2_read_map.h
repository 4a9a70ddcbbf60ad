// The entries of a VMAP or VMAD chunk, decoded straight into the map's values: in one pass, or, for
// a large VMAD that fills its values alone, by several threads at once, each decoding a piece.
// The reader hands over each map chunk here once its header and records are read.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "modeller/fileformat/object_input.h"
#include "modeller/lwo2/lwo2.h"
#include "modeller/lwo2/lwo2_chunks.h"
#include "modeller/lwo2/lwo2_layout.h"
#include "modeller/scene/scene.h"

namespace modeller::lwo2 {

// Where the indices of a chunk's entries count from: the layer's most recent PNTS and POLS, as
// scene indices and counts.
struct EntryBases {
    PointIndex pointBase{0};
    uint32_t pointCount = 0;
    PolygonIndex polygonBase{0};
    uint32_t polygonCount = 0;
};

// Tells the input how far it is read, every few megabytes, inside large chunks too.
struct ReadProgress {
    ObjectInput *input = nullptr;  // none when the bytes are not a file's
    uint64_t next = 0;

    void at(uint64_t position)
    {
        if (!input || position < next) return;
        input->consumed(position);
        next = position + (uint64_t(1) << 22);
    }
};

// The number of entries a chunk's bytes hold at the least: what the chunk can justify.
inline size_t entriesAtLeast(const Cursor &body, uint64_t largestEntry)
{
    return static_cast<size_t>(body.remaining() / largestEntry);
}

// A chunk that ends inside one of its entries.
inline bool cutShort(ObjectFileError &error, const Cursor &cursor, LWID id)
{
    return fail(error, ObjectFileStatus::Corrupt, cursor.position, lwidText(id) + " chunk ends inside an entry");
}

// The values off their polygons' corners that VMAD chunks give, by map number, to be set once the
// file is read. A map has a batch only once it has such a value: most maps have none.
using OffCornerBatches = std::unordered_map<uint32_t, VMap::OffCornerBatch>;

// Where a chunk's values off the corners go: the batch of the map it reads into.
struct OffCornerTarget {
    OffCornerBatches &batches;
    uint32_t map = 0;

    VMap::OffCornerBatch &batch() { return batches[map]; }
};

// Reads the entries of a map chunk of the layer, from the cursor to the end of the chunk, into the
// map of the given dimension. A VMAP that starts a later part of its map's values on the layer
// lowers that part's first point to the least it gives (`layerPointBase` numbers the points of
// the chunk's PNTS in the layer). A VMAD's values for points off their polygons' corners go into
// `offCorner`'s batch, which the reader sets once the file is read. False with the error set
// at the first entry that fails a check.
bool readMapEntries(Scene &scene, const EntryBases &bases, ReadProgress &progress, LWID id, Cursor &body, VMap &map,
                    uint32_t dimension, LayerMapRecord::LaterPart *laterPart, uint32_t layerPointBase,
                    OffCornerTarget offCorner, ObjectFileError &error);

}  // namespace modeller::lwo2
