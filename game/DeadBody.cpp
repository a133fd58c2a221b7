/*
 * Moves a body between the scene, the player's hands and a drop zone, and switches its look to
 * match. PickMe claims the player's single current-body slot, which DropMe frees at once and
 * PlaceMe only when its move tween completes. Start must have recorded the parent and height
 * before DropMe, which hands them to the return helper.
 */
#include "game/DeadBody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/world/Collider.h"
#include "engine/world/Rigidbody.h"
#include "game/Carrying.h"
#include "game/DeadBodyDrop.h"
#include "game/LayerUtility.h"
#include "game/PlayerController.h"

namespace game {

void DeadBody::Start() {
    startPos = GetTransform().Position();
    parentTransform = GetTransform().Parent();
    currentState = BodyState::None;
    UpdateStateVisuals();
}

void DeadBody::SetState(BodyState newState) {
    currentState = newState;
    UpdateStateVisuals();
}

void DeadBody::UpdateStateVisuals() {
    if (pickedObject) pickedObject->SetActive(false);
    if (packedObject) packedObject->SetActive(false);
    // None and Picked share one look; both objects were hidden first, so the previous state's look
    // never lingers.
    switch (currentState) {
        case BodyState::None:
        case BodyState::Picked:
            if (pickedObject) pickedObject->SetActive(true);
            break;
        case BodyState::Packed:
            if (packedObject) packedObject->SetActive(true);
            break;
    }
}

void DeadBody::SetPhysicsActive(bool on) {
    if (auto* collider = GetGameObject().GetComponent<engine::Collider>()) collider->SetEnabled(on);
    if (auto* body = GetGameObject().GetComponent<engine::Rigidbody>()) body->isKinematic = !on;
}

void DeadBody::PickMe() {
    // One body at a time: a second pick is ignored while the slot is taken.
    if (PlayerController::CurrentDeadBody()) return;
    engine::Transform* anchor = PlayerController::DeadbodyPickupObject();
    if (!anchor) {
        engine::Log::Error("DeadBody '" + GetGameObject().Name() +
                           "': the player has no body anchor (deadbodyPickupObject); not picked");
        return;
    }
    PlayerController::SetCurrentDeadBody(this);
    engine::Transform& t = GetTransform();
    t.SetParent(anchor, true);
    // While held, the collider is disabled and the rigidbody is kinematic, so the simulation does
    // not pull the body from the hand.
    SetPhysicsActive(false);
    engine::Tweens::LocalRotate(t, glm::vec3(0.0f), 0.25f);
    engine::Tweens::Move(t, anchor->Position(), 0.5f);
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::HeldLayer);
}

void DeadBody::DropMe() {
    PlayerController::SetCurrentDeadBody(nullptr);
    ReturnToParentNoLowerThan(GetTransform(), parentTransform.Get(), startPos.y);
    SetPhysicsActive(true);
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::DefaultLayer);
}

void DeadBody::PlaceMe() {
    DeadBodyDrop* zone = PlayerController::CurrentBodyDroper();
    // Without a current zone nothing changes, and the body stays in hand.
    if (!zone) return;
    isPlaced = true;
    engine::Transform& t = GetTransform();
    engine::Transform& zoneT = zone->GetTransform();
    t.SetParent(&zoneT, true);
    t.SetRotation(zoneT.Rotation());
    // The tween can outlive the body, so the callback holds a Ref and tests it instead of
    // capturing this.
    engine::Ref<DeadBody> self(this);
    engine::Tweens::Move(t, zoneT.Position(), 0.5f).OnComplete([self] {
        if (!self) return;
        self->currentState = BodyState::Packed;
        self->UpdateStateVisuals();
        PlayerController::SetCurrentDeadBody(nullptr);
    });
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::PlacedLayer);
}

}  // namespace game
