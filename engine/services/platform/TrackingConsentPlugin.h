#pragma once
#include <functional>

#include "engine/services/platform/TrackingAuthorizationStatus.h"

namespace engine {

// The app-tracking-transparency plugin: asks the user whether the app may track them.
class TrackingConsentPlugin {
public:
    virtual ~TrackingConsentPlugin() = default;
    virtual bool IsSupported() const = 0;
    virtual TrackingAuthorizationStatus Status() const = 0;
    // Shows the system question; done receives the answer. False when nothing was asked.
    virtual bool RequestAuthorization(std::function<void(TrackingAuthorizationStatus)> done) = 0;
};

}  // namespace engine
