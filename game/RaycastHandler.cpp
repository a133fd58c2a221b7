/*
 * Turns what the camera looks at into enter and leave calls on interactables. Update compares the
 * ray's hit with the stored target; on a change the old target goes through LeaveTarget before the
 * new one's Interact runs. hasTarget is kept beside the reference, which can read empty once its
 * object is destroyed.
 */
#include "game/RaycastHandler.h"

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider.h"
#include "engine/world/Physics.h"
#include "game/UIHandler.h"

namespace game {

namespace {
const glm::vec4 TargetColor{0, 1, 0, 1};  // centre dot while an interactable is the target
const glm::vec4 IdleColor{1, 1, 1, 1};

void SetDotColor(const glm::vec4& color) {
    if (engine::Image* dot = UIHandler::CenterDot()) dot->color = color;
}
}  // namespace

void RaycastHandler::Reflect(engine::TypeBuilder<RaycastHandler>& t) {
    t.Field("interactDistance", &RaycastHandler::interactDistance)
        .Field("playerCamera", &RaycastHandler::playerCamera)
        .Field("interactableObject", &RaycastHandler::interactableObject);
}

engine::Camera* RaycastHandler::PlayerCamera() { return Instance()->playerCamera.Get(); }

void RaycastHandler::Update() {
    engine::Camera* camera = playerCamera.Get();
    if (!camera) {
        // Logged once, since this branch runs again each frame while the camera is missing.
        if (!reportedNoCamera)
            engine::Log::Error("RaycastHandler '" + GetGameObject().Name() + "': playerCamera is not set; no gaze");
        reportedNoCamera = true;
        return;
    }
    engine::Transform& eye = camera->GetTransform();
    engine::RaycastHit hit;
    IInteractable* candidate = nullptr;
    if (engine::Physics::Raycast(eye.Position(), eye.Forward(), hit, interactDistance))
        if (hit.collider) candidate = hit.collider->GetGameObject().GetComponent<IInteractable>();

    IInteractable* current = interactableObject.Get();
    // Interact runs once per gaze entry, not per frame. The null test matters: with no hit and a
    // destroyed target both pointers are null, and the withdrawal below must still run.
    if (candidate && candidate == current) return;
    if (candidate) {
        // This has to precede Interact, because LeaveTarget withdraws the hand button that the new
        // target may offer.
        if (hasTarget) LeaveTarget(current);
        interactableObject = engine::Ref<IInteractable>(candidate);
        hasTarget = true;
        candidate->Interact();
        SetDotColor(TargetColor);
        return;
    }
    if (!hasTarget) return;
    LeaveTarget(current);
    interactableObject.Reset();
    hasTarget = false;
    SetDotColor(IdleColor);
}

void RaycastHandler::LeaveTarget(IInteractable* current) {
    // A target destroyed while looked at still had offered the hand button: withdraw it anyway.
    UIHandler::DisableInteractBtn();
    if (current) current->NonInteract();
}

}  // namespace game
