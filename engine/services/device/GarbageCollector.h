#pragma once
#include <cstdint>

#include "engine/services/device/GcMode.h"

namespace engine {

// The managed-memory collector: its mode, collection requests and the heap's size. Safe from any
// thread.
class GarbageCollector {
public:
    static constexpr int FullCollection = -1;  // Collect's generation for every generation

    virtual ~GarbageCollector() = default;
    virtual GcMode Mode() const = 0;
    virtual void SetMode(GcMode mode) = 0;
    // generation: 0 and up, or FullCollection.
    virtual void Collect(int generation) = 0;
    // One incremental step of at most nanoseconds; true while more work remains.
    virtual bool CollectIncremental(std::uint64_t nanoseconds) = 0;
    // The configured length of one incremental step.
    virtual std::uint64_t IncrementalTimeSliceNanoseconds() const = 0;
    // Bytes of heap in use.
    virtual std::int64_t HeapSizeInUse() const = 0;
    // A recent figure of HeapSizeInUse, cheap enough to read every frame; it may lag the heap by
    // a short while. By default the exact figure.
    virtual std::int64_t RecentHeapSizeInUse() const { return HeapSizeInUse(); }
};

}  // namespace engine
