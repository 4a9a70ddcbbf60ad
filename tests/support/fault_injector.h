// The countdown injector: lets the first N allocations (and host refusals) succeed and fails the
// next one, and counts the blocks still live. Shared by the module's test allocator and by the
// headless modeller's refusals, so one loop over N reaches every failure point of a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "module/test_allocator.h"

namespace support {

class FaultInjector {
public:
    FaultInjector();
    ~FaultInjector();

    // Fails the call that comes after `successes` good ones; -1 fails nothing.
    void failAfter(int64_t successes);
    bool fired() const { return fired_; }
    const std::string &firedAt() const { return firedAt_; }

    // The module's allocations.
    const TestAllocator *allocator() const { return &allocator_; }
    size_t liveBlocks() const { return live_.size(); }
    size_t allocations() const { return allocations_; }

    // A host refusal point ("editBegin", "layerMesh"); true when it must refuse.
    bool refuse(std::string_view what);

private:
    bool shouldFail(std::string_view what);
    static void *allocate(void *context, size_t bytes, size_t alignment);
    static void release(void *context, void *block);

    TestAllocator allocator_{};
    int64_t countdown_ = -1;
    bool fired_ = false;
    std::string firedAt_;
    size_t allocations_ = 0;
    std::unordered_map<void *, size_t> live_;
};

}  // namespace support
