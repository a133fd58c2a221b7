#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "game/PickupObjectType.h"

namespace game {

class SimpleObjectDroper;

// A misplaced object: picked into the hand, dropped, or placed on its spot of the same type.
class SimpleObjectPicker : public engine::Component {
public:
    PickupObjectType myType = PickupObjectType::none;
    engine::Ref<engine::GameObject> myDroper;        // the spot's object, shown while held
    engine::Ref<engine::Transform> parentTransform;  // parent at the start of the scene
    glm::vec3 startPos{0.0f};                        // world position at the start of the scene
    bool isPlaced = false;

    // Bound to the object's interact event.
    void PickMe();
    // Called by the player's Drop and Place listeners.
    void DropMe();
    void PlaceMe();

    void Start() override;

    static void Reflect(engine::TypeBuilder<SimpleObjectPicker>& t) {
        t.Field("myType", &SimpleObjectPicker::myType)
            .Field("myDroper", &SimpleObjectPicker::myDroper)
            .Field("parentTransform", &SimpleObjectPicker::parentTransform)
            .Field("startPos", &SimpleObjectPicker::startPos)
            .Field("isPlaced", &SimpleObjectPicker::isPlaced)
            .Op("PickMe", &SimpleObjectPicker::PickMe)
            .Op("DropMe", &SimpleObjectPicker::DropMe)
            .Op("PlaceMe", &SimpleObjectPicker::PlaceMe);
    }

private:
    void SetPhysicsActive(bool on);
    void FaceCamera();
    engine::Ref<SimpleObjectDroper> targetDroper;  // the spot looked at when Place was last pressed
};

}  // namespace game
