#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/services/device/GarbageCollector.h"

namespace engine {

// The C heap stands in for the managed heap: its size in use is mallinfo2's, and a collection
// hands free memory back to the system with malloc_trim. Counts what it was asked for.
class MallocGarbageCollector : public GarbageCollector {
public:
    static constexpr std::uint64_t DefaultTimeSlice = 3'000'000;  // nanoseconds
    static constexpr std::chrono::milliseconds SampleInterval{50};

    explicit MallocGarbageCollector(std::uint64_t timeSliceNanoseconds = DefaultTimeSlice);

    GcMode Mode() const override { return mode.load(); }
    void SetMode(GcMode value) override { mode.store(value); }
    void Collect(int generation) override;
    bool CollectIncremental(std::uint64_t nanoseconds) override;
    std::uint64_t IncrementalTimeSliceNanoseconds() const override { return timeSlice.load(); }
    std::int64_t HeapSizeInUse() const override;
    // The figure a thread of its own takes every SampleInterval (the first call takes one at once
    // and starts that thread): mallinfo2 walks every free chunk of every arena, microseconds on a
    // game's heap and milliseconds on a fragmented one, too slow for a check every frame.
    std::int64_t RecentHeapSizeInUse() const override;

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

    void Sample(std::stop_token stop) const;
    mutable std::once_flag samplerStarted;
    mutable std::atomic<std::int64_t> recent{0};
    mutable std::mutex samplerMutex;
    mutable std::condition_variable_any samplerWake;
    mutable std::jthread sampler;  // last: stopped and joined before what it uses goes
};

}  // namespace engine
