/*
 * Answers a check at once or hands it to the shared ConnectionManager, depending on two
 * AdConstants flags.
 */
#include "kit/Network.h"

#include "kit/AdConstants.h"

namespace kit::CorvelindInternetAvailability {

void Network::IsAvailable(ConnectionManager::Callback completeMethod) {
    if (AdConstants::isInternetBeingChecked || AdConstants::isInternetAvaialble) {
        // An empty callback is allowed here; the answer is then dropped.
        if (completeMethod) completeMethod(ConnectionResult::NetorkCardDisabled);
        return;
    }
    ConnectionManager::Instance()->CheckConnection(std::move(completeMethod));
}

}  // namespace kit::CorvelindInternetAvailability
