/*
 * Keeps the list of enabled cameras and converts points between world, viewport (0 to 1) and
 * screen pixels. The screen methods divide or multiply by Input::ScreenSize and leave the rest to
 * the viewport ones, which share the field of view, the aspect and the transform. The camera looks
 * along its local +z, and only the matrices turn that into OpenGL's -z.
 */
#include "engine/world/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> list;
    return list;
}
}  // namespace

void Camera::OnEnable() {
    auto& list = Enabled();
    // Removes dead entries and an earlier one of this camera, so enabling again moves it to the
    // end without a duplicate.
    std::erase_if(list, [&](const Ref<Camera>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(Enabled(), [&](const Ref<Camera>& r) { return !r || r.Get() == this; });
}

// With several tagged cameras, the one enabled first wins.
Camera* Camera::Main() {
    for (auto& r : Enabled())
        if (Camera* c = r.Get(); c && !c->IsDestroyPending() && c->IsActiveAndEnabled() &&
                                 c->GetGameObject().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

int Camera::AllCamerasCount() {
    int n = 0;
    for (auto& r : Enabled())
        if (Camera* c = r.Get(); c && c->IsActiveAndEnabled()) ++n;
    return n;
}

float Camera::Aspect() const {
    glm::vec2 s = Input::ScreenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

// The z of 1 lets callers multiply by a depth. At 90 degrees and aspect 2, viewport (1, 0.5) gives
// (2, 0, 1).
glm::vec3 Camera::LocalDirection(const glm::vec2& v) const {
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    return {(v.x * 2 - 1) * tanHalf * Aspect(), (v.y * 2 - 1) * tanHalf, 1.0f};
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewportPoint) const {
    const Transform& t = GetTransform();
    glm::vec3 local = LocalDirection(glm::vec2(viewportPoint));
    glm::quat rot = t.Rotation();
    // The ray starts on the near plane, not at the camera's position.
    return Ray(t.Position() + rot * (local * nearClipPlane), rot * local);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screenPoint) const {
    glm::vec2 s = Input::ScreenSize();
    glm::vec3 v(s.x > 0 ? screenPoint.x / s.x : 0, s.y > 0 ? screenPoint.y / s.y : 0, screenPoint.z);
    return ViewportPointToRay(v);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    // For a unit quaternion the conjugate is the inverse; the object's scale plays no part.
    glm::vec3 local = glm::conjugate(t.Rotation()) * (world - t.Position());
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    float z = local.z;
    // Avoids dividing by zero in the camera's own plane. Behind the camera z is negative and x and
    // y come out mirrored, so callers should check the returned z.
    float depth = std::fabs(z) > 1e-12f ? z : 1e-12f;
    float x = local.x / (depth * tanHalf * Aspect());
    float y = local.y / (depth * tanHalf);
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec2 s = Input::ScreenSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewportPoint) const {
    const Transform& t = GetTransform();
    // The z given is the distance along the view direction, not along the ray, which makes this
    // the reverse of WorldToViewportPoint.
    glm::vec3 local = LocalDirection(glm::vec2(viewportPoint)) * viewportPoint.z;
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screenPoint) const {
    glm::vec2 s = Input::ScreenSize();
    return ViewportToWorldPoint({s.x > 0 ? screenPoint.x / s.x : 0, s.y > 0 ? screenPoint.y / s.y : 0, screenPoint.z});
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // Mirrors z, because glm::perspective expects the view along -z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), Aspect(), nearClipPlane,
                            farClipPlane);
}

}  // namespace engine
