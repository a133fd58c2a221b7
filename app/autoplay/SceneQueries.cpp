/*
 * Answers the planners' questions about the current scene: which screen is up, where the eye is,
 * what the player looks at, which tool is out and which button leads to it. Most answers start
 * from the references in view and are worked out afresh at each call, so they follow the scene as
 * it changes. An absent object gives null, false, an empty optional or a fallback value, and the
 * queries build on one another, as Seat does on Intro and SprayToolOut on ToolOut.
 */
#include "app/autoplay/AutoplayDriver.h"

// What the scene shows, read without changing it.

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

// The loading overlay covers the screen (shown, or still taking the touches).
bool AutoplayDriver::OverlayUp() const {
    auto* overlay = engine::FindObjectOfType<game::LoadingScript>();
    if (!overlay) return false;
    auto* group = overlay->GetGameObject().GetComponent<engine::CanvasGroup>();
    // An overlay at zero alpha still counts as up while it blocks raycasts, because a press would
    // not get through to the buttons under it.
    return group && (group->alpha > 0.0f || group->blocksRaycasts);
}

game::Level1* AutoplayDriver::Intro() const {
    for (game::Level1* intro : engine::FindObjectsOfType<game::Level1>(false))
        if (intro->IsActiveAndEnabled()) return intro;
    return nullptr;
}

// The seat is reached through the intro, so it is null as soon as no Level1 is enabled, even if a
// car is in the scene.
game::CarEnterHandler* AutoplayDriver::Seat() const {
    game::Level1* intro = Intro();
    return intro ? intro->carEnterHandler.Get() : nullptr;
}

engine::Camera* AutoplayDriver::Eye() const {
    game::RaycastHandler* gaze = view.gaze.Get();
    return gaze ? gaze->playerCamera.Get() : nullptr;
}

float AutoplayDriver::EyeHeight() const {
    engine::Camera* eye = Eye();
    // With no camera or walker to measure, 1.6 stands in for the eye height.
    if (!eye || !view.walker) return 1.6f;
    return eye->GetTransform().Position().y - view.walker->GetTransform().Position().y;
}

// Empty means there is no enabled collider to aim at. A collider whose bounds have no size has no
// useful centre, so the object's own position is used for it.
std::optional<glm::vec3> AutoplayDriver::AimPoint(engine::Component& target) const {
    auto* c = target.GetGameObject().GetComponent<engine::Collider>();
    if (!c || !c->IsActiveAndEnabled()) return std::nullopt;
    engine::Bounds b = c->GetBounds();
    if (b.size == glm::vec3(0.0f)) return target.GetTransform().Position();
    return b.center;
}

bool AutoplayDriver::Gazing(engine::Component& target) const {
    game::RaycastHandler* gaze = view.gaze.Get();
    if (!gaze) return false;
    auto* interactable = target.GetGameObject().GetComponent<game::SimpleInteractableObj>();
    // The cast makes both sides the same interface pointer; with several base classes the address
    // of the interface part can differ from that of the object.
    return interactable && gaze->interactableObject.Get() == static_cast<game::IInteractable*>(interactable);
}

// The names are those bound to the wheel's entries. The dustbin must also be picked up, not just
// active. SimpleHand means that none of the four tools is out, and an unknown name gives false.
bool AutoplayDriver::ToolOut(const std::string& entryOp) const {
    game::PlayerController* pc = view.player.Get();
    if (!pc) return false;
    if (entryOp == "Dustbin") return pc->myDustbin && pc->myDustbin->isPickedUp && Active(pc->myDustbin.Get());
    if (entryOp == "Broom") return Active(pc->myMop.Get());
    if (entryOp == "Sponge") return Active(pc->mySponge.Get());
    if (entryOp == "WaterBucket") return Active(pc->myWaterBucket.Get());
    if (entryOp == "SimpleHand")
        return !ToolOut("Dustbin") && !ToolOut("Broom") && !ToolOut("Sponge") && !ToolOut("WaterBucket");
    return false;
}

// Needs the broom or sponge and also an active spray button, so a tool whose water controls are
// hidden does not count.
bool AutoplayDriver::SprayToolOut() const {
    return (ToolOut("Broom") || ToolOut("Sponge")) && view.spray && view.spray->GetGameObject().ActiveInHierarchy();
}

engine::Button* AutoplayDriver::WheelOpener() const {
    game::RadialMenu* wheel = view.wheel.Get();
    if (!wheel) return nullptr;
    // The opener is recognised by what its click does: for a wheel object named Wheel, the click
    // must hold a call described as "Wheel.SetActive".
    std::string call = wheel->GetGameObject().Name() + ".SetActive";
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(false))
        for (const auto& p : b->onClick.persistent)
            if (p.description == call) return b;
    return nullptr;
}

engine::Button* AutoplayDriver::WheelEntry(const std::string& entryOp) const {
    game::RadialMenu* wheel = view.wheel.Get();
    if (!wheel) return nullptr;
    for (auto& b : wheel->radialButtons)
        if (b && BindsOp(b->onClick, entryOp)) return b.Get();
    return nullptr;
}

// Takes the first active water jet from either list, and falls back to the camera so there is
// something to aim with before the water runs.
engine::Transform* AutoplayDriver::Nozzle() const {
    game::WaterSprayBtn* spray = view.spray.Get();
    if (spray)
        for (auto* list : {&spray->waterParticles, &spray->waterParticles1})
            for (auto& ps : *list)
                if (ps && ps->GetGameObject().ActiveInHierarchy()) return &ps->GetTransform();
    engine::Camera* eye = Eye();
    return eye ? &eye->GetTransform() : nullptr;
}

}  // namespace app
