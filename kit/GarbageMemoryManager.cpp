#include "kit/GarbageMemoryManager.h"

#include "engine/services/device/GarbageCollector.h"
#include "kit/KitServices.h"

namespace kit {

void GarbageMemoryManager::Start() { KitServices::Collector().SetMode(engine::GcMode::Disabled); }

void GarbageMemoryManager::Update() {
    engine::GarbageCollector& collector = KitServices::Collector();
    const std::int64_t mem = collector.RecentHeapSizeInUse();
    if (mem < lastFrameMemory) nextCollectAt = mem + kCollectAfterAllocating;
    if (mem > kHighWater) {
        collector.Collect(0);
    } else if (mem >= nextCollectAt) {
        // One step of the collector's configured length. (Dividing the nanosecond slice by a
        // million would hand the collector milliseconds read as nanoseconds: 3 ns for a 3 ms
        // slice, and nothing at all for a slice under 1 ms.)
        collector.CollectIncremental(collector.IncrementalTimeSliceNanoseconds());
    }
    lastFrameMemory = mem;
}

}  // namespace kit
