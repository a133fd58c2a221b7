/*
 * Runs a coroutine that waits ReviewSeconds of real time and then ends.
 */
#include "kit/InappReviewManager.h"

namespace kit {

engine::Routine InappReviewManager::requireRate() { co_await engine::WaitForSecondsRealtime{ReviewSeconds}; }

void InappReviewManager::showRateMenu() { StartCoroutine(requireRate()); }

}  // namespace kit
