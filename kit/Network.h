#pragma once
#include "kit/ConnectionManager.h"

namespace kit::CorvelindInternetAvailability {

// The entry of every internet check.
class Network {
public:
    Network() = delete;

    // While a check is open, or once the internet was found working, answers NetorkCardDisabled
    // before returning and starts nothing; otherwise opens a check. Callers read the verdict
    // from AdConstants::GetInternetStatus, not from the answer.
    static void IsAvailable(ConnectionManager::Callback completeMethod);
};

}  // namespace kit::CorvelindInternetAvailability
