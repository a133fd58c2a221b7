#include "kit/AdController.h"

// App-open ads come later; until then their entries do nothing.

namespace kit {

void AdController::RequestAndLoadOpenAd() {}
void AdController::RequestAppOpenAtStartOfGame() {}
void AdController::ShowAdIfAvailable() {}
void AdController::ShowAppOpenAdAtFirstTimeIfAvailable() {}
void AdController::RegisterEventHandlersOpenApp(const std::shared_ptr<engine::ads::AppOpenAd>&) {}

}  // namespace kit
