/*
 * Plans the screens on either side of a level by queueing steps that run later. Each planner
 * returns false when its screen is not showing, and true once it has queued steps, failed or
 * finished. They are linked by jobDone: the level-complete planner sets it and presses Home, and
 * the menu planner then ends the run instead of pressing Play again. Both presses are followed by
 * a wait for the loading overlay or a changed scene handle.
 */
#include "app/autoplay/AutoplayDriver.h"

// The screens round the level: the loading screen, the main menu and the level-complete panel.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "app/RouteFinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Physics.h"
#include "engine/world/VehicleController.h"
#include "game/CarEnterHandler.h"
#include "game/CarExitHandler.h"
#include "game/CleanableObject.h"
#include "game/ClientMessagesHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/DeadBody.h"
#include "game/DeadBodyDrop.h"
#include "game/Dustbin.h"
#include "game/LayerUtility.h"
#include "game/Level1.h"
#include "game/LoadingScript.h"
#include "game/MainMenuUIHandler.h"
#include "game/Mop.h"
#include "game/PlayerController.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/SimpleInteractableObj.h"
#include "game/SimpleObjectDroper.h"
#include "game/SimpleObjectPicker.h"
#include "game/Sponge.h"
#include "game/TaskSystemHandler.h"
#include "game/TaskSystemUIHandler.h"
#include "game/Trash.h"
#include "game/TriggerEnterExit.h"
#include "game/UIHandler.h"
#include "game/WaterBucket.h"
#include "game/WaterSprayBtn.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

bool AutoplayDriver::PlanLoading() {
    if (!OverlayUp()) return false;
    WaitFor("wait for the loading screen", [this] { return !OverlayUp(); }, 30);
    // WaitFor has just put its step at the back of the queue, so these settings must be made
    // before anything else is queued.
    queue.back().quiet = false;
    queue.back().note = "the loading screen stayed up";
    return true;
}

bool AutoplayDriver::PlanMenu() {
    auto* menu = engine::FindObjectOfType<game::MainMenuUIHandler>();
    if (!menu) return false;
    if (jobDone) {
        Finish("finished after " + Seconds(now) + ", back in the main menu");
        return true;
    }
    planKey = "menu";
    engine::Button* play = nullptr;
    // The first button bound to StartGame is kept; later matches do not replace it.
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(false))
        if (BindsOp(b->onClick, "StartGame")) play = play ? play : b;
    if (!play) {
        Fail("the main menu has no button that starts the game");
        return true;
    }
    // The press runs after this method has returned, so the lambda holds a Ref it can test and
    // yields null once the button is gone.
    engine::Ref<engine::Button> button(play);
    Press("press Play", [button] { return button ? &button->GetGameObject() : nullptr; });
    // Copied now, so the wait compares with the scene this plan was made for. Either sign ends it,
    // as the scene may have changed without the overlay being seen.
    int handle = view.sceneHandle;
    WaitFor("wait for the game", [this, handle] { return OverlayUp() || runtime.ActiveScene().handle != handle; }, 5);
    queue.back().note = "Play did not start loading the game";
    return true;
}

bool AutoplayDriver::PlanLevelComplete() {
    game::UIHandler* hud = view.hud.Get();
    if (!hud || !Active(hud->levelCompletePanel)) return false;
    // The planner can run again while the panel is still up; jobDone limits the message to the
    // first time.
    if (!jobDone) Say("level complete");
    jobDone = true;
    planKey = "home";
    engine::Button* home = nullptr;
    // Only buttons under the panel are searched, so one elsewhere on the HUD that also goes home
    // is not picked.
    for (engine::Button* b : hud->levelCompletePanel->GetComponentsInChildren<engine::Button>(false))
        if (!home && BindsOp(b->onClick, "GoToHome")) home = b;
    if (!home) {
        Fail("the level-complete panel has no button that goes home");
        return true;
    }
    engine::Ref<engine::Button> button(home);
    Press("press Home", [button] { return button ? &button->GetGameObject() : nullptr; });
    int handle = view.sceneHandle;
    WaitFor("wait for home", [this, handle] { return OverlayUp() || runtime.ActiveScene().handle != handle; }, 5);
    queue.back().note = "Home did not start loading the main menu";
    return true;
}

}  // namespace app
