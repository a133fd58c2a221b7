#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/PickupObjectType.h"

namespace game {

// A body carried to a drop zone of its type and packed there.
class DeadBody : public engine::Component {
public:
    enum class BodyState : std::int32_t { None = 0, Picked = 1, Packed = 2 };

    BodyState currentState = BodyState::None;
    PickupObjectType myType{};
    engine::Ref<engine::GameObject> pickedObject;  // the unpacked look
    engine::Ref<engine::GameObject> packedObject;  // the packed look
    engine::Ref<engine::Transform> parentTransform;  // parent at the start of the scene
    glm::vec3 startPos{0.0f};                         // world position at the start of the scene
    bool isPlaced = false;

    // Bound to the body's interact event.
    void PickMe();
    // Called by the player's body-drop and body-place listeners.
    void DropMe();
    void PlaceMe();
    void SetState(BodyState newState);
    void UpdateStateVisuals();

    void Start() override;

    static void Reflect(engine::TypeBuilder<DeadBody>& t) {
        t.Field("currentState", &DeadBody::currentState)
            .Field("myType", &DeadBody::myType)
            .Field("pickedObject", &DeadBody::pickedObject)
            .Field("packedObject", &DeadBody::packedObject)
            .Field("parentTransform", &DeadBody::parentTransform)
            .Field("startPos", &DeadBody::startPos)
            .Field("isPlaced", &DeadBody::isPlaced)
            .Op("PickMe", &DeadBody::PickMe)
            .Op("DropMe", &DeadBody::DropMe)
            .Op("PlaceMe", &DeadBody::PlaceMe)
            .Op("SetState", &DeadBody::SetState)
            .Op("UpdateStateVisuals", &DeadBody::UpdateStateVisuals);
    }

private:
    void SetPhysicsActive(bool on);
};

}  // namespace game
