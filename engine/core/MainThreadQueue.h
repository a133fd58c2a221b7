#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread; the frame loop drains it once per frame.
// Outside services post their continuations here instead of touching engine objects.
class MainThreadQueue {
public:
    static void Post(std::function<void()> work);
    // Runs everything posted so far, on the calling (main) thread. Work posted while draining
    // waits for the next drain. Returns how many ran.
    static int Drain();
    static void Clear();
};

}  // namespace engine
