/*
 * Keeps a list of simulated touches and hands it to the engine as one input state per Feed. The
 * other methods only add entries or change their phase; nothing reaches the engine until Feed
 * runs. A touch therefore needs a Feed between AddFinger and EndFinger, or Ended overwrites Began
 * and the press is never delivered. TapObject spreads one tap over several calls on this basis,
 * keeping its progress in the caller's Tap.
 */
#include "app/autoplay/AutoplayDriver.h"

// The fingers on the screen: taps, the move stick and the look drag, fed to engine::Input.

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

// Touches the middle of an interface element: down in one frame, up in the next, with nothing
// else on the screen so that the touch is the interface's pointer. Done the frame after.
AutoplayDriver::Status AutoplayDriver::TapObject(Tap& tap, engine::GameObject* target) {
    switch (tap.phase) {
        case 0: {
            if (!target) return Status::Running;
            // Ended fingers stay listed until the next Feed, so even after the look finger is
            // lifted the tap can start on a later call at the earliest.
            if (!fingers.empty()) {
                // A finger already down would keep the interface's pointer; lift the look finger.
                ReleaseLook();
                return Status::Running;
            }
            auto* button = target->GetComponent<engine::Button>();
            // Asked again on every call, so a covered or disabled target is waited for; giving up
            // is left to the caller.
            bool ready = button ? engine::UiQuery::IsClickable(*button) : engine::UiQuery::IsReachable(*target);
            if (!ready) return Status::Running;
            tap.finger = AddFinger(engine::UiQuery::ScreenCenter(*target));
            tap.phase = 1;
            return Status::Running;
        }
        case 1: {
            // EndFinger clears the optional it is given; the copy leaves the id in the tap.
            std::optional<int> f = tap.finger;
            EndFinger(f);
            tap.phase = 2;
            return Status::Running;
        }
        default:
            return Status::Done;
    }
}

int AutoplayDriver::AddFinger(glm::vec2 position) {
    int id = nextFinger++;
    fingers.push_back({id, position, engine::TouchPhase::Began});
    return id;
}

void AutoplayDriver::EndFinger(std::optional<int>& finger) {
    if (!finger) return;
    // Only marks the finger: erasing it here would hide the release from the engine. An id no
    // longer listed is harmless.
    for (auto& f : fingers)
        if (f.id == *finger && f.phase != engine::TouchPhase::Ended) f.phase = engine::TouchPhase::Ended;
    finger.reset();
}

void AutoplayDriver::EndAllFingers() {
    for (auto& f : fingers) f.phase = engine::TouchPhase::Ended;
    lookFinger.reset();
    sprayFinger.reset();
}

void AutoplayDriver::ReleaseLook() { EndFinger(lookFinger); }

// The order matters: send, then drop what has ended, then settle the rest. A tap goes out as Began
// in one Feed and Ended in the next, after which its entry is gone.
void AutoplayDriver::Feed() {
    engine::InputState state;
    for (const auto& f : fingers) state.touches.push_back({f.id, f.position, f.phase});
    state.moveStick = moveStick;
    if (pointer) state.mousePosition = *pointer;
    engine::Input::Feed(state);
    std::erase_if(fingers, [](const Finger& f) {
        return f.phase == engine::TouchPhase::Ended || f.phase == engine::TouchPhase::Canceled;
    });
    // Began and Moved are reported once. A look finger that gets no new drag before the next Feed
    // goes out as Stationary.
    for (auto& f : fingers)
        if (f.phase == engine::TouchPhase::Began || f.phase == engine::TouchPhase::Moved) f.phase = engine::TouchPhase::Stationary;
}

}  // namespace app
