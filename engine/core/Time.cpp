/*
 * Reads the clock fields of the current runtime and keeps no state of its own, so the values
 * follow whichever runtime is current; the time scale alone can be set, floored at 0.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

float Time::DeltaTime() { return Runtime::Current().deltaTime; }
float Time::UnscaledDeltaTime() { return Runtime::Current().unscaledDeltaTime; }
double Time::GameTime() { return Runtime::Current().gameTime; }
double Time::RealTime() { return Runtime::Current().realTime; }
float Time::TimeScale() { return Runtime::Current().timeScale; }
void Time::SetTimeScale(float scale) { Runtime::Current().timeScale = std::max(0.0f, scale); }
std::uint64_t Time::FrameCount() { return Runtime::Current().frameCount; }

}  // namespace engine
