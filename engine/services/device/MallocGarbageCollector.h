#pragma once
#include <atomic>
#include <cstdint>

#include "engine/services/device/GarbageCollector.h"

namespace engine {

// The C heap stands in for the managed heap: its size in use is mallinfo2's, and a collection
// hands free memory back to the system with malloc_trim. Counts what it was asked for.
class MallocGarbageCollector : public GarbageCollector {
public:
    static constexpr std::uint64_t DefaultTimeSlice = 3'000'000;  // nanoseconds

    explicit MallocGarbageCollector(std::uint64_t timeSliceNanoseconds = DefaultTimeSlice);

    GcMode Mode() const override { return mode.load(); }
    void SetMode(GcMode value) override { mode.store(value); }
    void Collect(int generation) override;
    bool CollectIncremental(std::uint64_t nanoseconds) override;
    std::uint64_t IncrementalTimeSliceNanoseconds() const override { return timeSlice.load(); }
    std::int64_t HeapSizeInUse() const override;

    void SetIncrementalTimeSlice(std::uint64_t nanoseconds) { timeSlice.store(nanoseconds); }
    int CollectCount() const { return collects.load(); }
    int LastCollectGeneration() const { return lastGeneration.load(); }
    int IncrementalCount() const { return incrementals.load(); }
    std::uint64_t LastIncrementalBudget() const { return lastBudget.load(); }

private:
    std::atomic<GcMode> mode{GcMode::Enabled};
    std::atomic<std::uint64_t> timeSlice;
    std::atomic<int> collects{0};
    std::atomic<int> lastGeneration{0};
    std::atomic<int> incrementals{0};
    std::atomic<std::uint64_t> lastBudget{0};
};

}  // namespace engine
