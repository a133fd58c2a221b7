#pragma once
#include "engine/services/consent/ConsentDebugSettings.h"

namespace engine::consent {

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;  // true: the user is under the age of consent
    ConsentDebugSettings consentDebugSettings;
};

}  // namespace engine::consent
