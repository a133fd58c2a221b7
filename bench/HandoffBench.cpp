#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Runtime.h"
#include "engine/services/ads/SimulatedAdsSdk.h"

namespace {

using Clock = std::chrono::steady_clock;

// An event raised on the ads SDK's own delivery thread, handed to the main thread the way the
// kit's handlers hand theirs over (MainThreadQueue), and handled there by the frame loop. The
// SDK raises 10,000 events 20 us apart while the main thread runs frames back to back; each
// event's time from its raise to its handler is measured. Reported: the median and the 99th
// percentile of that hop in microseconds, and the most frames any event waited (1: it was
// handled in the first frame that began after it was raised).
void BM_SdkEventToMainThread(benchmark::State& state) {
    constexpr int events = 10000;
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    engine::Runtime runtime;
    engine::ads::SimulatedAdsSdk sdk(engine::ads::AdsSdkConfig::Default(), engine::DeliveryMode::OwnThread);
    engine::MainThreadQueue::Clear();

    std::atomic<std::uint64_t> framesBegun{0};  // written by the main thread, read by the SDK's
    std::vector<double> hops;                    // main thread only
    std::uint64_t mostFrames = 0;
    hops.reserve(events);
    for (auto _ : state) {
        hops.clear();
        mostFrames = 0;
        for (int i = 0; i < events; ++i) {
            sdk.Scheduler().Schedule(i * 20e-6, [&] {
                // On the SDK's thread: only the clock, an atomic and the queue.
                const auto raised = Clock::now();
                const std::uint64_t begun = framesBegun.load();
                engine::MainThreadQueue::Post([&, raised, begun] {
                    hops.push_back(std::chrono::duration<double, std::micro>(Clock::now() - raised).count());
                    mostFrames = std::max(mostFrames, runtime.frameCount - begun);
                });
            });
        }
        while (hops.size() < static_cast<std::size_t>(events)) {
            framesBegun.store(runtime.frameCount + 1);
            runtime.Frame();
        }
    }
    std::sort(hops.begin(), hops.end());
    state.counters["median_us"] = hops[hops.size() / 2];
    state.counters["p99_us"] = hops[hops.size() * 99 / 100];
    state.counters["max_frames"] = static_cast<double>(mostFrames);
    state.counters["events"] = events;
}
BENCHMARK(BM_SdkEventToMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
