#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/world/Ray.h"

namespace engine {

class Collider;
class GameObject;
class PhysicsWorld;
class Transform;
class Rigidbody;

// Layers: 0..31. The default ray mask skips layer 2 ("ignore raycast").
namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int AllMask = ~0;
constexpr int DefaultRaycastMask = ~(1 << IgnoreRaycast);
constexpr int Bit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
}  // namespace Layers

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    glm::vec2 textureCoord{0};  // interpolated from the mesh's UVs for mesh colliders, else 0
    int triangleIndex = -1;     // mesh colliders only
    glm::vec3 barycentricCoordinate{0};  // of the hit triangle's three corners, mesh colliders only
    GameObject* GameObjectHit() const;
    Transform* TransformHit() const;
    Rigidbody* RigidbodyHit() const;
};

// The physics world of the current runtime (Bullet underneath), stepped by the frame loop before
// Update with the frame's game time in fixed steps (none while the time scale is 0).
//
// Queries see the world as it stood after the last step: colliders moved since then are seen at
// their new place after the next step or after SyncTransforms(). Colliders enabled since then are
// seen at once. A ray that starts inside a box, sphere or capsule does not hit it.
//
// A scene sets the world up in its file's "settings" block; whatever it leaves out takes the
// default below, and each scene activation starts again from the defaults:
//   "physics": {
//     "gravity": [0, -9.81, 0],                    metres per second squared
//     "ignoreLayerCollisions": [[8, 9], [31, 0]],  pairs of layers 0..31 that pass through each other
//     "queriesHitTriggers": true,                  whether rays hit trigger volumes by default
//     "fixedTimestep": 0.016667,                   game seconds per simulation step (0.001..0.1)
//     "maxSubSteps": 8                             steps at most per frame (1..64)
//   }
struct Physics {
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e30f, int layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 1e30f,
                        int layerMask = Layers::DefaultRaycastMask);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        int layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = 1e30f, int layerMask = Layers::DefaultRaycastMask,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a capsule (the centres of its two end spheres, and its radius) along direction; the
    // first solid it touches. Shapes it overlaps at the start are not reported.
    static bool CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                            RaycastHit& hit, float maxDistance = 1e30f, int layerMask = Layers::DefaultRaycastMask,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& g);
    // Whether rays hit trigger volumes when asked with UseGlobal (true by default).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    // The layer collision matrix: whether objects on layers a and b collide (all do by default).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Brings every collider and body up to its transform now instead of at the next step.
    static void SyncTransforms();
};

// Many rays cast in a row while nothing changes the world, such as one step of particles: the
// runtime's world is looked up, the active scene's settings and pending colliders are brought in
// and the world's bounds are taken once, when the batch is made. Each cast then finds what
// Physics::Raycast finds; rays of up to half a metre that start near one another (a spray's
// drops) share what the first of them learnt of the broadphase around them. Make one per burst of
// rays and drop it before the world changes (one kept longer still answers, only more slowly).
class RayBatch {
public:
    RayBatch();
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e30f,
                 int layerMask = Layers::DefaultRaycastMask,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

private:
    PhysicsWorld* world;
    glm::vec3 lo{0.0f}, hi{0.0f};  // the world's bounds
    bool triggersByDefault;
    std::uint64_t number;  // the world's number for this batch
};

}  // namespace engine
