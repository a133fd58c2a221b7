#pragma once
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/IInteractable.h"
#include "game/Singleton.h"

namespace engine {
class Camera;
}

namespace game {

// Every frame casts a ray from the first-person camera along its forward direction and makes
// the interactable it meets the target; colours the HUD's centre dot to match.
class RaycastHandler : public Singleton<RaycastHandler> {
public:
    float interactDistance = 3.0f;  // world units
    engine::Ref<engine::Camera> playerCamera;
    engine::Ref<IInteractable> interactableObject;  // the current target

    // The scene's first-person camera (null when the scene gives none).
    static engine::Camera* PlayerCamera();

    void Update() override;

    static void Reflect(engine::TypeBuilder<RaycastHandler>& t);

private:
    void LeaveTarget(IInteractable* current);
    bool hasTarget = false;  // a target was set, even if it has been destroyed since
    bool reportedNoCamera = false;
};

}  // namespace game
