// Huge pages for a large block of fresh memory. The tables of a large mesh come to hundreds of
// megabytes, and taking them a 4 KiB page per fault costs about as much as the work done in them;
// where the system gives huge pages on request, a block of several of them asks for them before it
// is first touched, so that it faults in 2 MiB at a time. The module and the modeller both use it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace memory {

// A hint over the whole huge pages inside [data, data + bytes); nothing where there are none.
inline void adviseHugePages(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    // below a few huge pages the rounding inward leaves little to gain
    if (bytes < 4 * kHugePage) return;
    uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace memory
