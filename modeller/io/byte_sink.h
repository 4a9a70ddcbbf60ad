// Where a writer's bytes go, in order: a file, a pipe, a buffer in memory. Writers of the object
// file and of the view page write into one, so that neither knows where its bytes end up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modeller {

// False from a write when the bytes cannot be taken.
struct ByteSink {
    virtual bool write(const uint8_t *data, size_t size) = 0;
    // The same for the first `size` bytes of a writer's own buffer, with `remaining` bytes still to
    // come after them. The sink may keep the buffer and give back in its place another of the same
    // size for the writer to fill: one that writes in the background writes the one while the next
    // is filled. A failure may then be told by a later call or only at the end of the output.
    virtual bool writeBuffer(std::vector<uint8_t> &buffer, size_t size, [[maybe_unused]] uint64_t remaining)
    {
        return write(buffer.data(), size);
    }

protected:
    ~ByteSink() = default;
};

}  // namespace modeller
