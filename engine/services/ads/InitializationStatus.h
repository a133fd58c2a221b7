#pragma once
#include <map>
#include <string>

#include "engine/services/ads/AdapterStatus.h"

namespace engine::ads {

// What the SDK reports when initialisation completes: each adapter's state by class name.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;

    const std::map<std::string, AdapterStatus>& GetAdapterStatusMap() const { return adapters; }
};

}  // namespace engine::ads
