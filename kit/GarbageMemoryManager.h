#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace kit {

// Takes the collector's scheduling over: its automatic mode goes off before the first frame, and
// each frame the heap's size in use decides between nothing, one short incremental step (once
// the heap has grown kCollectAfterAllocating past its level after the last shrink) and a
// collection (above kHighWater). Two comparisons and at most one request a frame; nothing is
// allocated. Main thread only.
class GarbageMemoryManager : public engine::Component {
public:
    static constexpr std::int64_t kCollectAfterAllocating = 8'388'608;  // bytes (8 MiB)
    static constexpr std::int64_t kHighWater = 134'217'728;             // bytes (128 MiB)

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<GarbageMemoryManager>&) {}

private:
    std::int64_t lastFrameMemory = 0;  // heap bytes in use in the previous frame
    std::int64_t nextCollectAt = 0;    // heap bytes from which incremental steps are asked for
};

}  // namespace kit
