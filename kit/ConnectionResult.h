#pragma once

namespace kit::CorvelindInternetAvailability {

// The answer of an internet check.
enum class ConnectionResult {
    Working = 0,             // a probe of this check succeeded
    NetorkCardDisabled = 1,  // no check was started: one is open, or the internet is known to work
    CannotReachWebsite = 2,  // every probe of this check failed
};

}  // namespace kit::CorvelindInternetAvailability
