#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "engine/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/services/Services.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "game/GameTypes.h"
#include "kit/GarbageMemoryManager.h"
#include "kit/KitTypes.h"

namespace {

// "Crime Scene" after 300 frames of play: the heap of a running level.
struct Level {
    engine::Runtime rt;
    bool ok = false;
    Level() {
        engine::Log::SetEcho(false);
        engine::RegisterTypes();
        kit::RegisterTypes();
        game::RegisterTypes();
        if (!engine::SceneLoader::LoadBuildList(rt)) return;
        rt.LoadScene("Crime Scene");
        rt.RunFrames(300);
        ok = true;
    }
};

// The per-frame heap-pacing check of GarbageMemoryManager on the engine's heap service (the C
// heap's sampled figure), in the heap of "Crime Scene" after 300 frames of play. The heap has
// just shrunk, so the check finds it between its marks and asks the collector for nothing: what
// is timed is reading the heap figure and the two comparisons, the part that runs every frame.
// For comparison, BM_HeapWalk times one exact reading (mallinfo2) of the same heap.
void BM_HeapPacingCheck(benchmark::State& state) {
    Level level;
    if (!level.ok) {
        state.SkipWithError("no build list");
        return;
    }
    auto* heap = dynamic_cast<engine::MallocGarbageCollector*>(&engine::Services::Current().Heap());
    if (!heap) {
        state.SkipWithError("the run's heap service is not the C heap's");
        return;
    }
    engine::GameObject* holder = engine::GameObject::Create("HeapPacing");
    auto* pacing = holder->AddComponent<kit::GarbageMemoryManager>();
    level.rt.RunFrames(1);
    // A grown heap and then its shrink set the mark 8 MiB above the heap; each is left time to
    // reach the service's sampled figure.
    const auto sampled = [] { std::this_thread::sleep_for(3 * engine::MallocGarbageCollector::SampleInterval); };
    void* block = std::malloc(4 << 20);
    benchmark::DoNotOptimize(block);
    sampled();
    pacing->Update();
    std::free(block);
    sampled();
    pacing->Update();
    const int steps = heap->IncrementalCount(), collections = heap->CollectCount();

    for (auto _ : state) pacing->Update();

    state.counters["heapMiB"] = static_cast<double>(heap->HeapSizeInUse()) / (1 << 20);
    if (heap->Mode() != engine::GcMode::Disabled) state.SkipWithError("the collector's automatic mode is still on");
    else if (heap->IncrementalCount() != steps || heap->CollectCount() != collections)
        state.SkipWithError("the steady heap led to collector requests");
}
BENCHMARK(BM_HeapPacingCheck)->Unit(benchmark::kNanosecond);

void BM_HeapWalk(benchmark::State& state) {
    Level level;
    if (!level.ok) {
        state.SkipWithError("no build list");
        return;
    }
    engine::GarbageCollector& heap = engine::Services::Current().Heap();
    for (auto _ : state) benchmark::DoNotOptimize(heap.HeapSizeInUse());
}
BENCHMARK(BM_HeapWalk)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
