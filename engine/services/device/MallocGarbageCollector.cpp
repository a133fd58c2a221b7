#include "engine/services/device/MallocGarbageCollector.h"

#include <malloc.h>

namespace engine {

MallocGarbageCollector::MallocGarbageCollector(std::uint64_t timeSliceNanoseconds) : timeSlice(timeSliceNanoseconds) {}

void MallocGarbageCollector::Collect(int generation) {
    collects.fetch_add(1);
    lastGeneration.store(generation);
    malloc_trim(0);
}

bool MallocGarbageCollector::CollectIncremental(std::uint64_t nanoseconds) {
    incrementals.fetch_add(1);
    lastBudget.store(nanoseconds);
    // A step with no time does nothing; trimming is all the work there is, done in one step.
    if (nanoseconds > 0) malloc_trim(0);
    return false;
}

std::int64_t MallocGarbageCollector::HeapSizeInUse() const {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

std::int64_t MallocGarbageCollector::RecentHeapSizeInUse() const {
    std::call_once(samplerStarted, [this] {
        recent.store(HeapSizeInUse(), std::memory_order_relaxed);
        sampler = std::jthread([this](std::stop_token stop) { Sample(stop); });
    });
    return recent.load(std::memory_order_relaxed);
}

void MallocGarbageCollector::Sample(std::stop_token stop) const {
    std::unique_lock lock(samplerMutex);
    // Woken early only by the stop request.
    while (!samplerWake.wait_for(lock, stop, SampleInterval, [&stop] { return stop.stop_requested(); }))
        recent.store(HeapSizeInUse(), std::memory_order_relaxed);
}

}  // namespace engine
