/*
 * Carries a misplaced object between its place in the scene, the player's hand and its spot.
 * PickMe takes PlayerController's picker slot, which stays taken until DropMe or the end of
 * PlaceMe's move. Physics goes off at the pick and only a drop turns it on again. The move
 * callbacks hold a reference, so they do nothing once the object is destroyed.
 */
#include "game/SimpleObjectPicker.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider.h"
#include "engine/world/Rigidbody.h"
#include "game/Carrying.h"
#include "game/LayerUtility.h"
#include "game/PlayerController.h"
#include "game/RaycastHandler.h"
#include "game/SimpleObjectDroper.h"

namespace game {

namespace {
constexpr float MoveSeconds = 0.5f;  // game seconds of the pick and place moves
}

void SimpleObjectPicker::Start() {
    engine::Transform& t = GetTransform();
    startPos = t.Position();
    parentTransform = engine::Ref<engine::Transform>(t.Parent());
}

void SimpleObjectPicker::PickMe() {
    // One object at a time: the pick is also refused while another is still moving onto its spot.
    if (PlayerController::CurrentObjectPicker()) return;
    engine::Transform* anchor = PlayerController::PickupObjectTransform();
    if (!anchor) {
        engine::Log::Error("SimpleObjectPicker '" + GetGameObject().Name() +
                           "': the player has no hand anchor (pickupObject); not picked");
        return;
    }
    PlayerController::SetCurrentObjectPicker(this);
    engine::Transform& t = GetTransform();
    t.SetParent(anchor, true);
    FaceCamera();
    SetPhysicsActive(false);
    glm::vec3 end = anchor->Position();
    engine::Ref<SimpleObjectPicker> self(this);
    engine::Tweens::Move(t, end, MoveSeconds).OnComplete([self] {
        SimpleObjectPicker* me = self.Get();
        if (!me) return;
        // Turned a second time because the move has changed the direction to the camera.
        me->FaceCamera();
        if (me->myDroper) me->myDroper->SetActive(true);
    });
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::HeldLayer);
}

void SimpleObjectPicker::DropMe() {
    if (myDroper) myDroper->SetActive(false);
    PlayerController::SetCurrentObjectPicker(nullptr);
    ReturnToParentNoLowerThan(GetTransform(), parentTransform.Get(), startPos.y);
    SetPhysicsActive(true);
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::DefaultLayer);
}

void SimpleObjectPicker::PlaceMe() {
    isPlaced = true;
    // Stored now because looking away during the move clears PlayerController's current spot.
    targetDroper = engine::Ref<SimpleObjectDroper>(PlayerController::CurrentObjectDroper());
    engine::Transform& t = GetTransform();
    // Without a spot the end stays the present position; the move then changes nothing, but its
    // completion still frees the hand.
    glm::vec3 end = t.Position();
    if (SimpleObjectDroper* spot = targetDroper.Get()) {
        engine::Transform& spotT = spot->GetTransform();
        t.SetParent(&spotT, true);
        t.SetRotation(spotT.Rotation());
        end = spotT.Position();
    }
    engine::Ref<SimpleObjectPicker> self(this);
    engine::Tweens::Move(t, end, MoveSeconds).OnComplete([self] {
        SimpleObjectPicker* me = self.Get();
        // A drop during the move empties the slot, so the dropped object is not counted as placed.
        if (!me || PlayerController::CurrentObjectPicker() != me) return;
        PlayerController::SetCurrentObjectPicker(nullptr);
        if (SimpleObjectDroper* spot = me->targetDroper.Get()) spot->Placed();
    });
    LayerUtility::SetLayerRecursive(&GetGameObject(), LayerUtility::PlacedLayer);
}

void SimpleObjectPicker::SetPhysicsActive(bool on) {
    if (auto* collider = GetGameObject().GetComponent<engine::Collider>()) collider->SetEnabled(on);
    // The flag is inverted: physics off means a kinematic body, which forces and gravity do not
    // move.
    if (auto* body = GetGameObject().GetComponent<engine::Rigidbody>()) body->isKinematic = !on;
}

void SimpleObjectPicker::FaceCamera() {
    if (engine::Camera* camera = RaycastHandler::PlayerCamera())
        GetTransform().LookAt(camera->GetTransform().Position(), {0, 1, 0});
}

}  // namespace game
