#pragma once
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

namespace engine {

class CapsuleCollider;
class Rigidbody;

// A walking player: an upright capsule (the object's CapsuleCollider, added when missing) that
// slides along walls, climbs steps up to `stepOffset`, stands on floors no steeper than
// `slopeLimit` and falls under gravity. The object gets a kinematic Rigidbody, so triggers notice
// it and it pushes loose bodies aside. Walking: w/a/s/d or the arrow keys, plus the on-screen stick
// (Input::MoveStick). Looking: dragging the pointer (button held) or a finger that went down right
// of `touchLookStart` turns the body about the vertical axis and tilts the camera child.
class FirstPersonController : public Component {
public:
    float walkSpeed = 3.0f;          // metres per second
    float lookSensitivity = 0.15f;   // degrees per pixel dragged
    float minimumPitch = -80.0f;     // degrees; negative looks up
    float maximumPitch = 80.0f;      // degrees; positive looks down
    float gravityMultiplier = 1.0f;
    float stepOffset = 0.3f;         // metres
    float slopeLimit = 45.0f;        // degrees
    float skinWidth = 0.02f;         // metres kept between the capsule and what it touches
    float touchLookStart = 0.3f;     // 0..1 of the screen width; touches left of it do not look
    bool readInput = true;
    Ref<Camera> playerCamera;        // empty: the first Camera among the children

    bool IsGrounded() const { return grounded; }
    glm::vec3 Velocity() const { return velocity; }  // metres per second, last frame
    float Yaw() const { return yaw; }                // degrees
    float Pitch() const { return pitch; }            // degrees
    Camera* GetCamera() const { return playerCamera.Get(); }

    // For drivers that play through input: the pointer drag in pixels that, fed as
    // InputState::mouseDelta with the button held for one frame, turns the view to look at `target`
    // (pitch within its limits).
    glm::vec2 DragToLookAt(const glm::vec3& target) const;

    // Moves by a world displacement now, sliding along whatever is in the way; returns the move made.
    glm::vec3 Move(const glm::vec3& displacement);

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<FirstPersonController>& t) {
        t.Field("walkSpeed", &FirstPersonController::walkSpeed)
            .Field("lookSensitivity", &FirstPersonController::lookSensitivity)
            .Field("minimumPitch", &FirstPersonController::minimumPitch)
            .Field("maximumPitch", &FirstPersonController::maximumPitch)
            .Field("gravityMultiplier", &FirstPersonController::gravityMultiplier)
            .Field("stepOffset", &FirstPersonController::stepOffset)
            .Field("slopeLimit", &FirstPersonController::slopeLimit)
            .Field("skinWidth", &FirstPersonController::skinWidth)
            .Field("touchLookStart", &FirstPersonController::touchLookStart)
            .Field("readInput", &FirstPersonController::readInput)
            .Field("playerCamera", &FirstPersonController::playerCamera);
    }

private:
    struct Capsule {
        glm::vec3 offset;  // from the object's position to the capsule's centre
        float radius;
        float half;        // centre to each end sphere's centre
    };
    Capsule Shape() const;
    void Look();
    void ReadLook();
    glm::vec2 MoveInput() const;
    glm::vec3 Slide(glm::vec3 position, glm::vec3 move, const Capsule& c, bool horizontal);
    bool Sweep(const glm::vec3& position, const Capsule& c, const glm::vec3& dir, float distance, RaycastHit& hit);
    bool Walkable(const RaycastHit& hit, const glm::vec3& position) const;
    glm::vec3 Depenetrate(glm::vec3 position, const Capsule& c);

    float yaw = 0, pitch = 0;
    float verticalSpeed = 0;  // metres per second, up positive
    bool grounded = false;
    glm::vec3 velocity{0.0f};
    std::map<int, glm::vec2> lookTouches;  // finger id -> last position
};

}  // namespace engine
