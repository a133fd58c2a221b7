#include "app/autoplay/AutoplayDriver.h"

// A person who switches to another app for a moment in the middle of a job and comes back: the
// application loses focus and gains it again, the engine's focus moment in both directions, as a
// phone's front end raises it. What the kit does on return (the app-open ad, or nothing right
// after another full-screen ad) is its own business; an ad it shows is waited out like any other.

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "game/UIHandler.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

namespace {
constexpr double kAwaySeconds = 3;  // how long the other app holds the person's attention
}  // namespace

bool AutoplayDriver::PlanLeaveAndReturn() {
    // Once, in the level, after the pause menu's visit, with nothing over the game.
    game::UIHandler* hud = view.hud.Get();
    if (leftTheApp || !pausedOnce || !hud || !view.player || OverlayUp() || lastObjective.empty() ||
        Active(hud->pausePanel))
        return false;
    leftTheApp = true;
    planKey = "focus";
    Action leave;
    leave.what = "leave the app for a moment";
    leave.timeout = 1;
    leave.update = [this](Action&) {
        EndAllFingers();  // a finger cannot stay on a screen that shows another app
        awaySince = now;
        runtime.SendFocus(false);
        return Status::Done;
    };
    Push(std::move(leave));
    WaitFor("away from the app", [this] { return now - awaySince >= kAwaySeconds; }, kAwaySeconds + 1);
    Action back;
    back.what = "back in the app";
    back.timeout = 1;
    back.update = [this](Action&) {
        runtime.SendFocus(true);
        return Status::Done;
    };
    Push(std::move(back));
    return true;
}

}  // namespace app
