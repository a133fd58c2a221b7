#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectMemory.h"

using namespace engine;

namespace {

struct Target : Object {
    int value = 0;
};

// Handles are copied, moved and dropped on other threads (a handler handed to the main thread
// carries one) while the main thread destroys their targets: each reads its target or empty,
// never a target back once it read empty, and the targets' slots (carved ones on a block of
// their own, heap ones) go back with the last handle, whichever thread drops it.
TEST(HandlesAcrossThreads, CopiedAndDroppedElsewhereWhileTheirTargetsGo) {
    constexpr int kTargets = 600;
    constexpr int kWorkers = 4;
    bool carving = false;
    {
        ObjectMemory::CarveScope probe;
        carving = ObjectMemory::Carving();  // not under AddressSanitizer
    }
    const long blocksAtStart = ObjectMemory::BlocksInUse();
    std::vector<Target*> targets;
    // Carved on a thread that then ends, so that only the targets hold their block.
    std::thread([&] {
        ObjectMemory::CarveScope carve;
        for (int i = 0; i < kTargets / 2; ++i) targets.push_back(new Target());
    }).join();
    for (int i = 0; i < kTargets / 2; ++i) targets.push_back(new Target());
    std::vector<Ref<Target>> shared(targets.begin(), targets.end());

    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            std::vector<bool> seenGone(kTargets, false);
            ++ready;
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < 40; ++round) {
                std::vector<Ref<Target>> mine(shared);  // copies
                std::vector<Ref<Target>> moved;
                moved.reserve(mine.size());
                for (auto& r : mine) moved.push_back(std::move(r));
                for (int i = 0; i < kTargets; ++i) {
                    Target* now = moved[i].Get();
                    if (now != nullptr && (now != targets[i] || seenGone[i])) ++faults;
                    if (!now) seenGone[i] = true;
                    if ((i + w + round) % 3 == 0) moved[i].Reset();
                    else if ((i + round) % 5 == 0) moved[i] = shared[(i + 1) % kTargets];
                }
            }
        });
    while (ready.load() < kWorkers) std::this_thread::yield();
    go = true;
    for (int i = 0; i < kTargets; ++i) delete targets[i];
    for (auto& t : workers) t.join();

    EXPECT_EQ(faults.load(), 0);
    for (auto& r : shared) EXPECT_FALSE(r);
    if (carving) {
        EXPECT_EQ(ObjectMemory::BlocksInUse(), blocksAtStart + 1) << "the handles hold the targets' block";
        shared.clear();
        EXPECT_EQ(ObjectMemory::BlocksInUse(), blocksAtStart);
    }
}

// Objects made on several threads at once still have ids of their own, and the objects one
// thread makes have rising ids in the order it made them (contact pairs are ordered by id).
TEST(ObjectIdsAcrossThreads, UniqueAndRisingPerThread) {
    constexpr int kThreads = 4;
    constexpr int kEach = 10000;
    std::vector<std::vector<std::uint64_t>> ids(kThreads);
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t)
        makers.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) ids[t].push_back(std::make_unique<Target>()->InstanceId());
        });
    for (auto& m : makers) m.join();
    std::vector<std::uint64_t> all;
    for (auto& mine : ids) {
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
        EXPECT_EQ(std::adjacent_find(mine.begin(), mine.end()), mine.end());
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was given twice";
}

}  // namespace
