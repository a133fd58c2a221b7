#pragma once

namespace engine {

// The user's answer to the app-tracking question.
enum class TrackingAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

}  // namespace engine
