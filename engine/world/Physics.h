#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class Transform;
class Rigidbody;

// Layers: 0..31. The default ray mask skips layer 2 ("ignore raycast").
namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int AllMask = ~0;
constexpr int DefaultRaycastMask = ~(1 << IgnoreRaycast);
}  // namespace Layers

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    glm::vec2 textureCoord{0};  // interpolated from the mesh's UVs for mesh colliders, else 0
    int triangleIndex = -1;     // mesh colliders only
    GameObject* GameObjectHit() const;
    Transform* TransformHit() const;
    Rigidbody* RigidbodyHit() const;
};

// The physics world of the current runtime (Bullet underneath), stepped by the frame loop.
struct Physics {
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e30f, int layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 1e30f,
                        int layerMask = Layers::DefaultRaycastMask);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = 1e30f, int layerMask = Layers::DefaultRaycastMask);
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& g);
    // Whether rays hit trigger volumes when asked with UseGlobal (true by default).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    // The layer collision matrix: whether objects on layers a and b collide (all do by default).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace engine
