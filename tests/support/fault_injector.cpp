/*
 * Module allocations and host refusals use up one countdown in the order they happen, so a number
 * picks out one point in a command's run. Blocks handed out are remembered until released, and the
 * destructor frees those left over; the injector must therefore outlive the module's use of its
 * allocator.
 */
#include "support/fault_injector.h"

#include <cstdlib>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace support {

FaultInjector::FaultInjector()
{
    allocator_ = {allocate, release, this};
}

FaultInjector::~FaultInjector()
{
    for (auto &[block, alignment] : live_) {
#ifdef _WIN32
        if (alignment) _aligned_free(block);
        else std::free(block);
#else
        (void)alignment;
        std::free(block);
#endif
    }
}

void FaultInjector::failAfter(int64_t successes)
{
    countdown_ = successes;
    fired_ = false;
    firedAt_.clear();
}

bool FaultInjector::shouldFail(std::string_view what)
{
    if (countdown_ < 0) return false;
    // From 2, the calls see 2, 1 and 0: the third fails and leaves -1, so later calls succeed
    // until failAfter is called again.
    if (countdown_-- > 0) return false;
    fired_ = true;
    firedAt_ = std::string(what);
    return true;
}

bool FaultInjector::refuse(std::string_view what)
{
    return shouldFail(what);
}

void *FaultInjector::allocate(void *context, size_t bytes, size_t alignment)
{
    auto *self = static_cast<FaultInjector *>(context);
    ++self->allocations_;
    if (self->shouldFail("allocation")) return nullptr;
    void *block;
    if (alignment) {
        // aligned_alloc expects a multiple of the alignment: 20 bytes at 16 become 32.
        size_t rounded = ((bytes ? bytes : 1) + alignment - 1) / alignment * alignment;
#ifdef _WIN32
        block = _aligned_malloc(rounded, alignment);
#else
        block = std::aligned_alloc(alignment, rounded);
#endif
    } else {
        block = std::malloc(bytes ? bytes : 1);
    }
    // The alignment is kept because Windows frees aligned blocks with a different function.
    if (block) self->live_.emplace(block, alignment);
    return block;
}

void FaultInjector::release(void *context, void *block)
{
    auto *self = static_cast<FaultInjector *>(context);
    if (!block) return;
    auto found = self->live_.find(block);
    if (found == self->live_.end()) {
        ADD_FAILURE() << "module released a block it did not get from its allocator";
        return;
    }
#ifdef _WIN32
    if (found->second) _aligned_free(block);
    else std::free(block);
#else
    std::free(block);
#endif
    self->live_.erase(found);
}

}  // namespace support
