/*
 * Checks what the heap pacing asks of the garbage collector in each frame, using a heap whose size
 * the test dictates. Frames takes a list of sizes, runs one frame for each and returns the
 * requests as text, which the tests compare with the expected list. The pacing component remembers
 * a mark between frames, so a sequence of sizes matters as a whole, and loading the scene again
 * starts it afresh.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/services/device/GarbageCollector.h"
#include "kit/GarbageMemoryManager.h"
#include "kit/KitServices.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::GarbageMemoryManager;
constexpr std::int64_t MiB = 1 << 20;

// A heap whose size in use the test sets frame by frame; it notes each request as "step <budget>"
// or "collect <generation>".
class ScriptedHeap : public engine::GarbageCollector {
public:
    std::int64_t size = 0;
    std::uint64_t slice = 3'000'000;
    engine::GcMode mode = engine::GcMode::Enabled;
    std::vector<std::string> requests;

    engine::GcMode Mode() const override { return mode; }
    void SetMode(engine::GcMode m) override { mode = m; }
    void Collect(int generation) override { requests.push_back("collect " + std::to_string(generation)); }
    // Neither this nor Collect changes size, so the heap shrinks only where a test's list of sizes
    // says so.
    bool CollectIncremental(std::uint64_t ns) override {
        requests.push_back("step " + std::to_string(ns));
        return false;
    }
    std::uint64_t IncrementalTimeSliceNanoseconds() const override { return slice; }
    std::int64_t HeapSizeInUse() const override { return size; }
};

class HeapPacingTest : public kittest::KitFixture {
protected:
    // The heap is installed before the scene loads, so the component meets this collector from its
    // first frame on.
    HeapPacingTest() {
        kit::KitServices::Use({.collector = &heap});
        LoadSceneText(R"({"objects": [{"name": "Pacing", "components": [{"type": "GarbageMemoryManager"}]}]})");
    }
    // One frame per heap size; what the pacing asked for in each ("" for nothing).
    std::vector<std::string> Frames(const std::vector<std::int64_t>& sizes) {
        // Hides the fixture's own Frames, hence the qualified call inside. Several requests in one
        // frame are joined with a comma, so an extra one makes the comparison fail.
        std::vector<std::string> asked;
        for (std::int64_t s : sizes) {
            heap.size = s;
            heap.requests.clear();
            KitFixture::Frames(1);
            std::string line;
            for (const std::string& r : heap.requests) line += (line.empty() ? "" : ", ") + r;
            asked.push_back(line);
        }
        return asked;
    }
    ScriptedHeap heap;
};

TEST_F(HeapPacingTest, TheAutomaticModeGoesOffBeforeTheFirstFrame) {
    // The scene is already loaded here, so loading alone leaves the mode as it was; the switch
    // comes with the first frame.
    EXPECT_EQ(heap.mode, engine::GcMode::Enabled);
    Frames({10 * MiB});
    EXPECT_EQ(heap.mode, engine::GcMode::Disabled);
}

TEST_F(HeapPacingTest, RequestsFollowTheHeapAgainstTheMarkAndTheHighWater) {
    const std::string step = "step 3000000", collect = "collect 0";
    struct Case {
        const char* what;
        std::vector<std::int64_t> sizes;
        std::vector<std::string> asked;
    };
    // The boundary case follows the constant, but the sizes written out in the others need it to
    // be at least 108 MiB and below 150 MiB.
    const std::int64_t high = GarbageMemoryManager::kHighWater;
    // In the second case the drop from 20 to 19 MiB sets the mark to 19 and asks for nothing;
    // steps return at 19 + 8 = 27 MiB, and one byte less is still silent. In the last, the mark is
    // 100 MiB and steps return at 108.
    const Case cases[] = {
        {"before the first shrink the mark is 0: a step every frame", {10 * MiB, 10 * MiB, 12 * MiB}, {step, step, step}},
        {"after a shrink steps wait for 8 MiB of growth over it",
         {20 * MiB, 19 * MiB, 20 * MiB, 27 * MiB - 1, 27 * MiB, 28 * MiB},
         {step, "", "", "", step, step}},
        {"exactly at the high water is a step, one byte above a collection", {high, high + 1}, {step, collect}},
        {"a shrink above the high water still collects", {200 * MiB, 150 * MiB, 150 * MiB}, {collect, collect, collect}},
        {"a shrink to below the high water sets the mark from there", {200 * MiB, 100 * MiB, 107 * MiB, 108 * MiB},
         {collect, "", "", step}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the component, so that the mark is 0 again and does not carry over from the
        // case before.
        LoadSceneText(R"({"objects": [{"name": "Pacing", "components": [{"type": "GarbageMemoryManager"}]}]})");
        EXPECT_EQ(Frames(c.sizes), c.asked);
    }
}

TEST_F(HeapPacingTest, AStepIsGivenTheCollectorsWholeSlice) {
    // The uneven values would expose rounding: 999'999 ns is 0 in whole milliseconds, and 250 ns
    // is 0 in whole microseconds.
    for (std::uint64_t slice : {3'000'000ull, 999'999ull, 250ull}) {
        heap.slice = slice;
        EXPECT_EQ(Frames({10 * MiB}), std::vector<std::string>{"step " + std::to_string(slice)});
    }
}

}  // namespace
