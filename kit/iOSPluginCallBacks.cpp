/*
 * Turns an object a little each frame and shows an alert on a callback; the direction callbacks
 * only set a flag that the next Update reads.
 */
#include "kit/iOSPluginCallBacks.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "kit/iOSPlugin.h"

namespace kit {

void iOSPluginCallBacks::Update() {
    engine::GameObject* rotator = rotatorObject.Get();
    if (!rotator) return;
    glm::vec3 turn = rotationSpeed * engine::Time::DeltaTime();
    if (!rotateUp) turn.x = -turn.x;
    engine::Transform& t = rotator->GetTransform();
    // Multiplying on the left turns about fixed axes, not the object's own. At 100 degrees per
    // second, a frame of 0.02 s adds 2 degrees.
    t.SetRotation(engine::Transform::EulerToQuat(turn) * t.Rotation());
}

void iOSPluginCallBacks::CallBack() { iOSPlugin::ShowAlert("iOS Plugin", "Callback Executed..."); }

}  // namespace kit
