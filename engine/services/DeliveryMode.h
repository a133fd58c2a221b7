#pragma once

namespace engine {

// How a simulated outside service hands its callbacks back.
enum class DeliveryMode {
    OwnThread,    // on the service's own thread, in real time, as real SDKs deliver them
    Synchronous,  // from Pump() on the caller's thread, in virtual time (tests, headless runs)
};

}  // namespace engine
