#include "app/autoplay/AutoplayDriver.h"

// What the ads kit puts over the game: full-screen ads to wait out or close, the consent form and
// the splash. Each is planned here before the game's own screens, because while one is up the
// screens below it take no touches.

namespace app {

bool AutoplayDriver::PlanAds() {
    // The kit shows nothing over the game yet: the game's screens are always the ones to play.
    return false;
}

}  // namespace app
