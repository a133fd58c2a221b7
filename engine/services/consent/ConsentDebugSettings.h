#pragma once
#include <string>
#include <vector>

#include "engine/services/consent/DebugGeography.h"

namespace engine::consent {

// Debug settings of a consent request: the debug geography applies only to the listed test
// devices (by hashed device identifier).
struct ConsentDebugSettings {
    static constexpr const char* TypeName = "engine.consent.ConsentDebugSettings";

    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

}  // namespace engine::consent
