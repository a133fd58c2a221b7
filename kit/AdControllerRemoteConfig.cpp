#include "kit/AdController.h"

// The remote-configuration fetch comes later; until then the start-up chain goes straight on
// to InitializeAds.

namespace kit {

void AdController::FetchRemoteConfig() { InitializeAds(); }

}  // namespace kit
