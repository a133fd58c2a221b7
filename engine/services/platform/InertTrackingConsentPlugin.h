#pragma once
#include "engine/services/platform/TrackingConsentPlugin.h"

namespace engine {

// This platform has no tracking question: the plugin does no native work, says it is not
// supported, reports NotDetermined, and RequestAuthorization returns false without ever calling
// done.
class InertTrackingConsentPlugin : public TrackingConsentPlugin {
public:
    bool IsSupported() const override { return false; }
    TrackingAuthorizationStatus Status() const override { return TrackingAuthorizationStatus::NotDetermined; }
    bool RequestAuthorization(std::function<void(TrackingAuthorizationStatus)>) override { return false; }
};

}  // namespace engine
