/*
 * Turns its object about the y axis while A or D is held.
 */
#include "game/FloorRotate.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void FloorRotate::Update() {
    // Scaled by frame time: a speed of 90 over 0.02 seconds gives a step of 1.8 degrees.
    float step = rotateSpeed * engine::Time::DeltaTime();
    if (engine::Input::GetKey("a")) step = -step;
    else if (!engine::Input::GetKey("d")) return;
    engine::Transform& t = GetTransform();
    glm::vec3 angles = t.EulerAngles();
    angles.y += step;
    t.SetEulerAngles(angles);
}

}  // namespace game
