/*
 * Forwards static physics calls to the current runtime's PhysicsWorld, fetched anew on each call
 * so that a scene change takes effect before the query or setting. RayBatch does that lookup once
 * and keeps the world pointer, bounds and trigger default for all its rays. Both need a current
 * runtime.
 */
#include "engine/world/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/world/Collider.h"
#include "engine/world/PhysicsWorld.h"

namespace engine {

namespace {
// The current runtime's world, with the active scene's settings in force.
PhysicsWorld& World() {
    PhysicsWorld& w = Runtime::Current().System<PhysicsWorld>();
    w.CheckScene();
    return w;
}
}  // namespace

// A stored hit can outlive its collider, so these accessors check that it is alive before
// following the pointer, and give null once it is gone.
GameObject* RaycastHit::GameObjectHit() const { return IsAlive(collider) ? &collider->GetGameObject() : nullptr; }

Transform* RaycastHit::TransformHit() const { return IsAlive(collider) ? &collider->GetTransform() : nullptr; }

// Asked at the time of the call, not of the hit, so it gives null if the collider has since left
// the world.
Rigidbody* RaycastHit::RigidbodyHit() const { return IsAlive(collider) ? collider->AttachedRigidbody() : nullptr; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// For callers that only need to know whether something is hit: the details are dropped, and
// triggers follow the world's setting.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return World().Raycast(origin, direction, hit, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return World().Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, triggers);
}

// World() applies the scene's settings here, once; later casts skip that check.
RayBatch::RayBatch() : world(&World()) {
    // Must come before the bounds are read, or they could leave out colliders still waiting to be
    // added.
    world->SyncStructure();
    world->WorldBounds(lo, hi);
    triggersByDefault = world->queriesHitTriggers;
    // Passed with every cast, so the world can tell this batch's rays from another's.
    number = world->BeginRayBatch();
}

bool RayBatch::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                       int layerMask, QueryTriggerInteraction triggers) {
    // An explicit Collide or Ignore wins. UseGlobal takes the value copied at construction, so a
    // later SetQueriesHitTriggers does not affect this batch.
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && triggersByDefault);
    return world->CastBatchRay(number, origin, direction, hit, maxDistance, layerMask, hitTriggers, lo, hi);
}

glm::vec3 Physics::Gravity() { return World().Gravity(); }
// Lasts until the next scene activation, which starts again from the defaults.
void Physics::SetGravity(const glm::vec3& g) { World().SetGravity(g); }
bool Physics::QueriesHitTriggers() { return World().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { World().queriesHitTriggers = on; }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { World().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }
void Physics::SyncTransforms() { World().SyncTransforms(); }

}  // namespace engine
