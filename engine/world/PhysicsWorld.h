#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/world/Bounds.h"
#include "engine/world/Physics.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btTransform;

namespace engine {

class Collider;
class Mesh;
class Rigidbody;
class VehicleController;
namespace detail {
struct Slot;
struct ColliderSlot;
struct BodySlot;
struct MeshData;
struct PairFilter;
struct QueryBroadphase;
struct RayCells;
}  // namespace detail

// The physics world of one runtime (Runtime::Current().System<PhysicsWorld>()): Bullet's
// discrete dynamics world with a dynamic-tree broadphase. Before each frame's Update it brings
// the world up to the scene (colliders and bodies enabled, moved, resized, re-layered), steps it in
// fixed steps of game time, writes dynamic bodies back to their transforms and then delivers the
// trigger contacts that began and ended during the steps. Physics (Physics.h) is its front.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void BeforeUpdate() override;

    // Settings; a scene's "physics" block sets them on activation (see Physics.h).
    glm::vec3 Gravity() const { return gravity; }
    void SetGravity(const glm::vec3& g);
    bool queriesHitTriggers = true;
    float fixedTimestep = 1.0f / 60.0f;  // game seconds per step
    int maxSubSteps = 8;                 // per frame; time beyond is dropped
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // The layers whose objects collide with objects on `layer`, as a mask.
    int CollisionMask(int layer) const;
    // Resets the settings to their defaults and applies a "physics" block; bad entries are logged
    // with `where` and skipped.
    void ApplySettings(const nlohmann::json& physics, const std::string& where);

    // Steps the world once by `seconds` now (outside the frame loop: tools and tests).
    void Simulate(float seconds);
    void SyncTransforms();

    // Queries. `ignore` leaves one body (and the colliders riding on it) out.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers, const Rigidbody* ignore = nullptr);
    // The same, without first bringing the world up to date and never hitting triggers: for rays
    // cast while the world steps (wheels).
    bool RaycastInStep(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                       int layerMask, const Rigidbody* ignore);
    // The bounds of everything in the world, as the broadphase holds them.
    void WorldBounds(glm::vec3& lo, glm::vec3& hi) const;
    // A ray against the world as it stands (no bringing up to date), within bounds taken earlier.
    bool CastRayWithin(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                       int layerMask, bool hitTriggers, const glm::vec3& lo, const glm::vec3& hi,
                       const Rigidbody* ignore = nullptr);
    // A batch of rays (RayBatch) begins: returns its number. While the world stands still, that
    // batch's CastBatchRay finds what CastRayWithin finds, faster for rays up to half a metre long;
    // once the world has changed, or a newer batch has begun, it simply casts as CastRayWithin.
    std::uint64_t BeginRayBatch();
    bool CastBatchRay(std::uint64_t batch, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask, bool hitTriggers, const glm::vec3& lo, const glm::vec3& hi);
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    // `skipSeparating` leaves out surfaces the capsule is moving away from (touching ones included).
    bool CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                     RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                     const Rigidbody* ignore = nullptr, bool skipSeparating = false);
    // The shortest move that takes a capsule out of the solids it overlaps (zero when it is free).
    glm::vec3 CapsulePenetration(const glm::vec3& point1, const glm::vec3& point2, float radius, int layerMask,
                                 const Rigidbody* ignore = nullptr);

    // Components register themselves from OnEnable and leave from OnDisable. `notifyOwnObject`:
    // whether the leaving collider's own object hears of the trigger contacts ending.
    void Register(Collider& c);
    void Unregister(Collider& c, bool notifyOwnObject);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(VehicleController& v);
    void Unregister(VehicleController& v);

    Rigidbody* AttachedRigidbody(const Collider& c) const;
    Bounds BoundsOf(const Collider& c) const;
    bool IsSleeping(const Rigidbody& rb) const;
    int ColliderCount() const { return static_cast<int>(colliders.size()); }

    // For the world's own components (vehicles): the Bullet world and a body's Bullet side.
    btDiscreteDynamicsWorld& Bullet() { return *world; }
    detail::BodySlot* SlotOf(const Rigidbody& rb) const;
    // Brings pending registrations into the world (queries do this first).
    void SyncStructure();
    // Applies the active scene's settings when the active scene has changed since the last look.
    void CheckScene();

private:
    struct PairKey {
        std::uint64_t a, b;  // instance ids, a < b
        Collider* ca;
        Collider* cb;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
    };
    struct TriggerEvent {
        bool enter;
        Ref<Collider> a, b;
    };

    void ResetSettings();
    bool CastRay(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 bool hitTriggers, const Rigidbody* ignore);
    void StepOnce(float seconds);
    void PreStep(float frameSeconds);
    void PostStep();
    void DetectTriggers();
    void DeliverEvents();
    void Deliver(GameObject& target, Collider& other, bool enter);
    void SendTo(Collider& self, Collider& other, bool enter);

    void CreateCollider(Collider& c);
    void DestroyCollider(detail::ColliderSlot* s);
    bool BuildShape(detail::ColliderSlot& s);
    void Place(detail::ColliderSlot& s);
    void Unplace(detail::ColliderSlot& s);
    void SyncCollider(detail::ColliderSlot& s);
    void CreateBody(Rigidbody& rb);
    void DestroyBody(detail::BodySlot* b);
    void RebuildBody(detail::BodySlot& b);
    void ApplyBodyFields(detail::BodySlot& b);
    void SyncBody(detail::BodySlot& b);
    void WriteBack(detail::BodySlot& b);
    void ReattachAll();
    detail::BodySlot* FindBody(const Collider& c) const;
    void AddObject(btCollisionObject* o, const detail::Slot& s);
    void RemoveObject(btCollisionObject* o);
    void WakeAround(const btCollisionObject* o);
    void RefilterAll();
    std::shared_ptr<detail::MeshData> MeshDataFor(const std::shared_ptr<Mesh>& mesh, const Collider& owner);
    btTransform BodyFrame(const Rigidbody& rb) const;
    btTransform ColliderPose(const Collider& c) const;
    void EndContacts(Collider& c, bool notifyOwnObject);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<detail::QueryBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<detail::PairFilter> filter;
    std::unique_ptr<detail::RayCells> rayCells;  // made by the first batch

    std::vector<std::unique_ptr<detail::ColliderSlot>> colliders;
    std::vector<std::unique_ptr<detail::BodySlot>> bodies;
    std::vector<Ref<Collider>> pendingColliders;
    std::vector<Ref<Rigidbody>> pendingBodies;
    std::vector<Ref<VehicleController>> vehicles;
    bool bodiesChanged = false;
    bool refilter = false;
    int insertedSinceOptimize = 0;

    struct MeshCacheEntry {
        std::weak_ptr<Mesh> mesh;
        std::uint64_t version;
        std::weak_ptr<detail::MeshData> data;
    };
    std::map<const Mesh*, MeshCacheEntry> meshCache;

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> ignoreMatrix{};  // bit b of entry a: layers a and b pass through each other
    int sceneHandle = -1;
    double accumulator = 0;

    std::vector<PairKey> contacts;  // trigger pairs overlapping after the last step, sorted
    std::vector<PairKey> overlapping;  // this step's pairs while they are compared; keeps its capacity
    std::vector<TriggerEvent> events;
    bool delivering = false;

    friend struct detail::PairFilter;
};

}  // namespace engine
