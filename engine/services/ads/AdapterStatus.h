#pragma once
#include <string>

namespace engine::ads {

enum class AdapterState {
    NotReady = 0,
    Ready = 1,
};

// One mediation adapter's state after the SDK initialised.
struct AdapterStatus {
    AdapterState initializationState = AdapterState::NotReady;
    std::string description;
    int latencyMillis = 0;
};

}  // namespace engine::ads
