#pragma once
// The Bullet side of the physics world, shared by the world's own sources; not for users.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/world/ColliderShape.h"

namespace engine {

class Collider;
class Rigidbody;

namespace detail {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

enum class SlotKind { Collider, Body };

// What a Bullet object's user pointer leads to.
struct Slot {
    explicit Slot(SlotKind k) : kind(k) {}
    SlotKind kind;
    int layer = 0;  // as last synced; drives pair filtering
};

// A triangle mesh copied out of an engine Mesh, with its tree; shared by colliders of one mesh.
struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;  // empty unless there is one per vertex
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

struct BodySlot;

struct ColliderSlot : Slot {
    ColliderSlot() : Slot(SlotKind::Collider) {}
    Collider* collider = nullptr;
    size_t index = 0;  // in the world's list

    ColliderShape built;      // what the shape was built from
    glm::vec3 scale{1.0f};    // the lossy scale it was built with
    bool shapeOk = false;     // false while the shape is degenerate (then the collider is left out)
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshData> mesh;
    // Scaled dimensions for the exact ray tests.
    glm::vec3 halfExtents{0.0f};
    float radius = 0;
    float halfSegment = 0;
    int axis = 1;

    std::unique_ptr<btCollisionObject> object;  // when standing alone: no body, or a trigger
    BodySlot* body = nullptr;                   // the body it moves with
    int childIndex = -1;                        // in the body's compound shape
    btTransform local = btTransform::getIdentity();  // relative to the body's frame
    btTransform pose = btTransform::getIdentity();   // world pose as last synced
    std::uint64_t version = 0;                       // transform version last seen
    bool trigger = false;
    bool placed = false;

    // The current world pose of the shape.
    btTransform WorldPose() const;
    const btCollisionObject* Owner() const;
};

struct BodySlot : Slot {
    BodySlot() : Slot(SlotKind::Body) {}
    Rigidbody* rb = nullptr;
    size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderSlot*> solids;    // the compound's children, by child index
    std::vector<ColliderSlot*> triggers;  // standalone trigger objects riding on the body
    bool shapeDirty = true;
    bool inWorld = false;
    std::uint64_t version = 0;
    // The fields as last applied or written back.
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1, angularDrag = -1;
    int constraints = -1;
    glm::vec3 centerOfMass{0.0f};
    glm::vec3 velocity{0.0f}, angularVelocity{0.0f};
};

inline btTransform ColliderSlot::WorldPose() const {
    if (body && childIndex >= 0 && body->body) return body->body->getWorldTransform() * local;
    return object ? object->getWorldTransform() : pose;
}

inline const btCollisionObject* ColliderSlot::Owner() const {
    if (object) return object.get();
    return body ? body->body.get() : nullptr;
}

inline Slot* SlotOfObject(const btCollisionObject* o) { return o ? static_cast<Slot*>(o->getUserPointer()) : nullptr; }

// The world's broadphase, counting every call that can add, drop or move a leaf: whatever was
// gathered from its trees holds while the count stands still.
struct QueryBroadphase final : btDbvtBroadphase {
    std::uint64_t changes = 0;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override {
        ++changes;
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    }
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        ++changes;
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override {
        ++changes;
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    }
    void resetPool(btDispatcher* dispatcher) override {
        ++changes;
        btDbvtBroadphase::resetPool(dispatcher);
    }
};

// For a batch of short rays (RayBatch): around cells of space, the parts of the broadphase trees
// that a short ray from the cell can enter, copied once per cell and batch (when a cell's second
// ray comes), so that a ray tests a handful of boxes instead of walking the trees from their
// roots. A cell of side kCellSize serves every ray that starts in it and is at most kReach long,
// so it keeps the leaves whose boxes touch the cell grown by kReach and the inner nodes where the
// way to two of them parts: walked like the trees, in the same order, the copy leads a ray to the
// same leaves.
struct RayCells {
    static constexpr float kCellSize = 1.0f;  // a power of two: a cell's corners are exact
    static constexpr float kReach = 0.5f;
    static constexpr int kLeaves = 16;        // a crowded cell (more leaves) sends its rays down the trees
    static constexpr int kNodes = 2 * kLeaves;
    static constexpr std::size_t kSlots = 128;  // cells kept per batch, by hash of their place
    static constexpr int kCrowded = -1, kSeen = -2;

    // A leaf, or an inner node with near leaves on both sides. Inner nodes with near leaves on one
    // side only are left out; the box of the topmost of them above a node (its "way in") orders
    // the walk as that node would have, and the node's own box is tested after it.
    struct Node {
        glm::vec3 lo, hi;          // its box, as the tree holds it
        glm::vec3 wayLo, wayHi;    // the box of the way in: its own, or the topmost node left out above it
        bool through = false;      // whether there is such a node (then its own box is tested too)
        std::int8_t child[2];      // inner nodes' copies
        std::int8_t leaf;          // for a leaf, its place in `proxy`; -1 for an inner node
    };
    struct Cell {
        std::uint64_t batch = 0;  // the batch it belongs to; 0: none
        int x = 0, y = 0, z = 0;
        int count = 0;             // leaves near it; kCrowded, or kSeen while only one ray has come
        std::int8_t root[2];       // of the fixed and the dynamic tree's copies; -1: nothing near
        int nodeCount = 0;
        std::int8_t leafNode[kLeaves];
        const btBroadphaseProxy* proxy[kLeaves];
        Node nodes[kNodes];
    };

    std::uint64_t batch = 0;    // the newest batch; only it uses the cells
    std::uint64_t changes = 0;  // the broadphase's count when that batch began
    std::uint64_t gathered = 0, served = 0;  // this batch's gatherings and the rays they served
    bool off = false;           // this batch's rays are too scattered for the cells to pay
    std::vector<Cell> cells = std::vector<Cell>(kSlots);
};

}  // namespace detail
}  // namespace engine
