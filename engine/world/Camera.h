#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/world/Ray.h"

namespace engine {

// A perspective view from its object along the object's forward (+Z), up +Y, over the whole
// screen. Screen points are pixels with the origin bottom left (Input::ScreenSize()); viewport
// points run 0..1 the same way. The z of a screen or viewport point is the distance in front of
// the camera along its forward axis, in world units.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* Main();
    static int AllCamerasCount();

    float Aspect() const;  // screen width / height
    Ray ScreenPointToRay(const glm::vec3& screenPoint) const;
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const { return ScreenPointToRay(glm::vec3(screenPoint, 0)); }
    Ray ViewportPointToRay(const glm::vec3& viewportPoint) const;
    Ray ViewportPointToRay(const glm::vec2& viewportPoint) const { return ViewportPointToRay(glm::vec3(viewportPoint, 0)); }
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;

    // For drawing, in OpenGL's conventions: the view looks down -Z, clip space z in -1..1.
    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane);
    }

private:
    // The direction in the camera's own space through a viewport point, with z = 1.
    glm::vec3 LocalDirection(const glm::vec2& viewport) const;
};

}  // namespace engine
