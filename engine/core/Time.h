#pragma once
#include <cstdint>

namespace engine {

// The two clocks of the current runtime: game time (scaled by the time scale) and real time.
struct Time {
    static float DeltaTime();          // game seconds of the current frame
    static float UnscaledDeltaTime();  // real seconds of the current frame
    static double GameTime();          // game seconds since start
    static double RealTime();          // real seconds since start
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static std::uint64_t FrameCount();
};

}  // namespace engine
