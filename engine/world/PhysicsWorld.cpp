/*
 * Keeps a Bullet world in step with the scene's colliders, rigidbodies and vehicles. Components
 * register into pending lists, and SyncStructure turns them into slots, bodies first so that
 * colliders can find the one they ride on. A solid collider under a body becomes part of that
 * body's compound shape, while a trigger or a collider without a body gets a collision object of
 * its own. An update syncs structure and transforms, takes the fixed steps that are due, writes
 * bodies back and delivers events. Slots and Bullet objects share raw pointers, so a collider must
 * be unplaced before its shape or slot goes.
 */
#include "engine/world/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/world/Collider.h"
#include "engine/world/MeshCollider.h"
#include "engine/world/PhysicsSlots.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/VehicleController.h"

namespace engine {
using namespace detail;

namespace detail {

// Decides which pairs of Bullet objects are examined at all: layers the matrix keeps apart,
// parts of one body, and pairs where nothing can move or nothing is a trigger are skipped.
struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld* owner = nullptr;

    // What the filter needs from either kind of slot. A collider's `body` is null when it stands
    // alone, and `dynamic` is true just for bodies that are not kinematic.
    struct Info {
        int layer;
        bool trigger;
        const BodySlot* body;
        bool dynamic;
    };
    static Info InfoOf(const Slot* s) {
        if (s->kind == SlotKind::Body) {
            auto* b = static_cast<const BodySlot*>(s);
            return {b->layer, false, b, !b->kinematic};
        }
        auto* c = static_cast<const ColliderSlot*>(s);
        return {c->layer, c->trigger, c->body, false};
    }

    // While this callback is set, Bullet takes its answer in place of the usual group and mask
    // test. It is asked when a pair is about to form, so a later change of layer or matrix has no
    // effect on pairs already cached until the objects are added again (see RefilterAll).
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Slot* s0 = SlotOfObject(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Slot* s1 = SlotOfObject(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!s0 || !s1) return false;
        Info a = InfoOf(s0), b = InfoOf(s1);
        // Triggers riding on a body are separate objects that overlap its solids, so without this
        // test a body would set off its own triggers.
        if (a.body && a.body == b.body) return false;
        if (owner->GetIgnoreLayerCollision(a.layer, b.layer)) return false;
        // A trigger pair needs a body on at least one side, kinematic or not: a lone trigger sees
        // a kinematic platform but not a static wall. Solid pairs are stricter and need a dynamic
        // body, so platform against wall is dropped.
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.dynamic || b.dynamic;
    }
};

}  // namespace detail

namespace {

const glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

std::string ObjectName(const Component& c) { return "'" + c.GetGameObject().Name() + "'"; }

// Tolerates rounding, so that a pose recomputed from the same transforms does not count as a move:
// origins may differ by just under 1e-4 units. The quaternions q and -q are the same rotation,
// hence the absolute value of the dot product.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-8f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<QueryBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Bullet now refreshes the boxes of active objects alone in a step. Code that moves a sleeping
    // or static object must call updateSingleAabb itself, or pairs and queries go on using the old
    // box.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>();
    filter->owner = this;
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Needs the world to exist already, because it ends in SetGravity.
    ResetSettings();
    CheckScene();
}

PhysicsWorld::~PhysicsWorld() {
    // Components have normally left already; whatever is left is taken out without touching them.
    for (auto& v : vehicles)
        if (VehicleController* vc = v.Get()) vc->ReleaseVehicle();
    for (auto& s : colliders) {
        if (s->object && s->placed) world->removeCollisionObject(s->object.get());
        // The component outlives this world, so its pointer to the slot is cleared before the slot
        // is freed below.
        if (s->collider && IsAlive(s->collider)) s->collider->slot = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world->removeRigidBody(b->body.get());
        if (b->rb && IsAlive(b->rb)) b->rb->slot = nullptr;
    }
    colliders.clear();
    bodies.clear();
    world->getPairCache()->setOverlapFilterCallback(nullptr);
    // The world keeps raw pointers to the dispatcher, broadphase, solver and configuration, so it
    // is destroyed explicitly while they are still there.
    world.reset();
}


void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity = g;
    world->setGravity(ToBt(g));
    // Bullet's own setGravity hands the new value to active bodies without regard to the engine's
    // gravity flag. This loop puts zero back for bodies that opted out or are kinematic, and wakes
    // the dynamic ones, since a sleeping body would not react to the change.
    for (auto& b : bodies) {
        if (!b->body) continue;
        b->body->setGravity(b->gravity && !b->kinematic ? ToBt(g) : btVector3(0, 0, 0));
        if (!b->kinematic) b->body->activate(true);
    }
}

// Keeps the matrix symmetric by writing both rows: for layers 3 and 5, bit 5 of row 3 and bit 3 of
// row 5. Existing pairs are not touched here; the refilter flag leaves that to the next
// SyncStructure.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics: layers are 0..31; IgnoreLayerCollision(" + std::to_string(a) + ", " + std::to_string(b) +
                   ") was refused.");
        return;
    }
    std::uint32_t before = ignoreMatrix[static_cast<size_t>(a)];
    auto set = [&](int x, int y) {
        if (ignore) ignoreMatrix[static_cast<size_t>(x)] |= (1u << y);
        else ignoreMatrix[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Comparing one row is enough, as the two rows change together. Setting a value that already
    // holds costs no refiltering.
    if (ignoreMatrix[static_cast<size_t>(a)] != before) refilter = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoreMatrix[static_cast<size_t>(a)] >> b) & 1u;
}

// The row holds the ignored layers, so its complement is the set that collides: ignoring just
// layer 3 gives every bit but 8. A layer outside 0..31 collides with everything, which agrees with
// GetIgnoreLayerCollision returning false for it.
int PhysicsWorld::CollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return Layers::AllMask;
    return static_cast<int>(~ignoreMatrix[static_cast<size_t>(layer)]);
}

void PhysicsWorld::ResetSettings() {
    for (auto& row : ignoreMatrix)
        if (row) refilter = true;
    ignoreMatrix.fill(0);
    queriesHitTriggers = true;
    fixedTimestep = 1.0f / 60.0f;
    maxSubSteps = 8;
    SetGravity(kDefaultGravity);
}

void PhysicsWorld::ApplySettings(const nlohmann::json& physics, const std::string& where) {
    // Starting from the defaults keeps one scene's settings from leaking into the next, and means
    // that an entry rejected below leaves its default in force.
    ResetSettings();
    if (physics.is_null()) return;
    const std::string base = where + ": settings.physics";
    if (!physics.is_object()) {
        Log::Error(base + ": expected an object; the defaults stay.");
        return;
    }
    for (auto it = physics.begin(); it != physics.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        const std::string path = base + "." + key;
        if (key == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                Log::Error(path + ": expected three numbers; the default gravity stays.");
                continue;
            }
            SetGravity({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        } else if (key == "ignoreLayerCollisions") {
            if (!v.is_array()) {
                Log::Error(path + ": expected a list of layer pairs.");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const auto& pair = v[i];
                bool ok = pair.is_array() && pair.size() == 2 && pair[0].is_number_integer() &&
                          pair[1].is_number_integer();
                int a = ok ? pair[0].get<int>() : -1, b = ok ? pair[1].get<int>() : -1;
                if (!ok || a < 0 || a > 31 || b < 0 || b > 31) {
                    Log::Error(path + "[" + std::to_string(i) + "]: expected two layer numbers 0..31; entry skipped.");
                    continue;
                }
                IgnoreLayerCollision(a, b, true);
            }
        } else if (key == "queriesHitTriggers") {
            if (!v.is_boolean()) {
                Log::Error(path + ": expected true or false.");
                continue;
            }
            queriesHitTriggers = v.get<bool>();
        } else if (key == "fixedTimestep") {
            if (!v.is_number() || v.get<double>() < 0.001 || v.get<double>() > 0.1) {
                Log::Error(path + ": expected a number of seconds in 0.001..0.1.");
                continue;
            }
            fixedTimestep = v.get<float>();
        } else if (key == "maxSubSteps") {
            if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 64) {
                Log::Error(path + ": expected a whole number in 1..64.");
                continue;
            }
            maxSubSteps = v.get<int>();
        } else {
            Log::Warning(path + ": unknown setting, ignored.");
        }
    }
}

// Applies a scene's physics settings once, when its handle differs from the last one seen. Values
// set from code afterwards therefore survive until the scene changes. A scene without a physics
// block passes null, which resets everything to the defaults.
void PhysicsWorld::CheckScene() {
    if (!Runtime::HasCurrent()) return;
    Scene& scene = Runtime::Current().ActiveScene();
    if (scene.handle == sceneHandle) return;
    sceneHandle = scene.handle;
    nlohmann::json block;
    if (scene.settings.is_object())
        if (auto it = scene.settings.find("physics"); it != scene.settings.end()) block = *it;
    ApplySettings(block, "scene '" + scene.name + "'");
}


void PhysicsWorld::BeforeUpdate() {
    SyncStructure();
    SyncTransforms();
    float dt = Runtime::HasCurrent() ? Runtime::Current().deltaTime : 0.0f;
    if (dt > 0) {
        // Frame time is saved up and spent in whole steps. At 1/60 s a frame of 0.05 s takes three
        // steps, and a frame of 0.01 s takes none but leaves its time for the next.
        accumulator += dt;
        int steps = 0;
        // The small tolerance lets a step run when rounding has left the sum a hair short of it.
        // The subtraction can then end slightly below zero, which is why the accumulator is
        // clamped after the loop.
        while (accumulator >= fixedTimestep - 1e-6 && steps < maxSubSteps) {
            // Runs once per frame that steps, with the whole frame's time and not the step's.
            if (steps == 0) PreStep(dt);
            StepOnce(fixedTimestep);
            accumulator -= fixedTimestep;
            ++steps;
        }
        // With the default 8 steps of 1/60 s, a frame of 0.2 s spends about 0.133 s. The remaining
        // 0.067 s is thrown away, since carrying it over would make the following frames pay for
        // it too.
        if (accumulator >= fixedTimestep) accumulator = 0;  // too far behind: drop the backlog
        if (accumulator < 0) accumulator = 0;
        if (steps > 0) PostStep();
    }
    DeliverEvents();
}

// Advances by one single step of the given length, however long, and leaves the accumulator of
// BeforeUpdate alone. Zero or negative time does nothing, not even a sync.
void PhysicsWorld::Simulate(float seconds) {
    if (seconds <= 0) return;
    SyncStructure();
    SyncTransforms();
    PreStep(seconds);
    StepOnce(seconds);
    PostStep();
    DeliverEvents();
}

void PhysicsWorld::PreStep(float frameSeconds) {
    // Looping by index stays valid if a vehicle registers during the call and the list grows.
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (VehicleController* v = vehicles[i].Get()) v->PhysicsPreStep(*this, frameSeconds);
}

void PhysicsWorld::StepOnce(float seconds) {
    // With zero substeps allowed, Bullet takes exactly one step of the time given and does no
    // splitting or interpolation of its own. BeforeUpdate has already done the splitting.
    world->stepSimulation(seconds, 0, seconds);
    for (auto& b : bodies) {
        if (!b->body || b->kinematic || !b->body->isActive()) continue;
        // Bullet moves a body's compound children with it, but triggers are separate objects and
        // have to be carried along by hand. Their boxes are refreshed too, so that DetectTriggers
        // works from where the body is after the step.
        for (ColliderSlot* t : b->triggers) {
            t->object->setWorldTransform(b->body->getWorldTransform() * t->local);
            world->updateSingleAabb(t->object.get());
        }
    }
    DetectTriggers();
}

void PhysicsWorld::PostStep() {
    for (auto& b : bodies) WriteBack(*b);
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (VehicleController* v = vehicles[i].Get()) v->PhysicsPostStep();
}


// Just queues the collider; its slot is made by the next SyncStructure. Until then `slot` is null,
// and BoundsOf and AttachedRigidbody return their empty results.
void PhysicsWorld::Register(Collider& c) {
    CheckScene();
    pendingColliders.emplace_back(&c);
}

void PhysicsWorld::Unregister(Collider& c, bool notifyOwnObject) {
    std::erase_if(pendingColliders, [&](const Ref<Collider>& r) { return !r || r.Get() == &c; });
    if (!c.slot) return;
    EndContacts(c, notifyOwnObject);
    // Tested again after EndContacts, so that a slot dropped in the meantime is not destroyed
    // twice.
    if (c.slot) DestroyCollider(c.slot);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    CheckScene();
    pendingBodies.emplace_back(&rb);
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    std::erase_if(pendingBodies, [&](const Ref<Rigidbody>& r) { return !r || r.Get() == &rb; });
    if (rb.slot) DestroyBody(rb.slot);
}

void PhysicsWorld::Register(VehicleController& v) {
    for (auto& r : vehicles)
        if (r.Get() == &v) return;
    vehicles.emplace_back(&v);
}

void PhysicsWorld::Unregister(VehicleController& v) {
    v.ReleaseVehicle();
    std::erase_if(vehicles, [&](const Ref<VehicleController>& r) { return !r || r.Get() == &v; });
}

void PhysicsWorld::SyncStructure() {
    CheckScene();
    if (!pendingBodies.empty()) {
        // The list is moved out before the loop, so a registration made while bodies are being
        // created goes into the fresh list and cannot invalidate the iteration.
        auto batch = std::move(pendingBodies);
        pendingBodies.clear();
        for (auto& r : batch)
            if (Rigidbody* rb = r.Get(); rb && !rb->slot && rb->IsActiveAndEnabled()) CreateBody(*rb);
    }
    if (bodiesChanged) {
        bodiesChanged = false;
        // Comes after new bodies and before new colliders: colliders already placed may now belong
        // to a nearer body, while new ones find the right body by themselves in Place.
        ReattachAll();
    }
    if (!pendingColliders.empty()) {
        auto batch = std::move(pendingColliders);
        pendingColliders.clear();
        for (auto& r : batch)
            if (Collider* c = r.Get(); c && !c->slot && c->IsActiveAndEnabled()) CreateCollider(*c);
    }
    if (refilter) {
        refilter = false;
        RefilterAll();
    }
    // Trees grown one insertion at a time answer rays slowly; rebuild them after a batch.
    if (insertedSinceOptimize > 16 && insertedSinceOptimize * 4 > static_cast<int>(colliders.size())) {
        broadphase->optimize();
        insertedSinceOptimize = 0;
    }
}

void PhysicsWorld::SyncTransforms() {
    SyncStructure();
    for (size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i]);
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
}

detail::BodySlot* PhysicsWorld::SlotOf(const Rigidbody& rb) const { return rb.slot; }

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider& c) const {
    return c.slot && c.slot->body ? c.slot->body->rb : nullptr;
}

Bounds PhysicsWorld::BoundsOf(const Collider& c) const {
    ColliderSlot* s = c.slot;
    if (!s || !s->shapeOk || !s->placed) return {};
    btVector3 mn, mx;
    s->shape->getAabb(s->WorldPose(), mn, mx);
    return Bounds::FromMinMax(ToGlm(mn), ToGlm(mx));
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
    return rb.slot && rb.slot->body && rb.slot->body->getActivationState() == ISLAND_SLEEPING;
}


// Bullet turns a body about its origin, so the frame sits at the centre of mass and not at the
// object's position. For an unrotated, unscaled object at (0, 2, 0) with centre of mass (0, -0.5,
// 0) the origin is (0, 1.5, 0).
btTransform PhysicsWorld::BodyFrame(const Rigidbody& rb) const {
    const Transform& t = rb.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(rb.centerOfMass)));
}

btTransform PhysicsWorld::ColliderPose(const Collider& c) const {
    const Transform& t = c.GetTransform();
    // Uses the centre recorded by BuildShape, so that must have run first for the pose to match
    // the current description.
    glm::vec3 center = c.slot ? c.slot->built.center : glm::vec3(0.0f);
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(center)));
}


// Walks up from the collider's own object, so the nearest Rigidbody wins. One without a slot, or
// about to be destroyed, is passed over and the search goes on to its ancestors.
BodySlot* PhysicsWorld::FindBody(const Collider& c) const {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (auto& comp : t->GetGameObject().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->slot && !rb->IsDestroyPending())
                return rb->slot;
    return nullptr;
}

void PhysicsWorld::CreateCollider(Collider& c) {
    auto owned = std::make_unique<ColliderSlot>();
    ColliderSlot* s = owned.get();
    s->collider = &c;
    s->index = colliders.size();
    colliders.push_back(std::move(owned));
    c.slot = s;
    // A collider whose shape fails still keeps its slot, so SyncCollider can try again once its
    // description or scale changes.
    if (BuildShape(*s)) Place(*s);
}

void PhysicsWorld::DestroyCollider(ColliderSlot* s) {
    Unplace(*s);
    if (s->collider) s->collider->slot = nullptr;
    size_t i = s->index;
    // Removes in constant time by moving the last slot into the gap: taking index 1 out of 5 puts
    // slot 4 there, and its stored index must follow. The slots are held by pointer, so addresses
    // kept by bodies and Bullet objects stay valid.
    if (i + 1 != colliders.size()) {
        std::swap(colliders[i], colliders.back());
        colliders[i]->index = i;
    }
    colliders.pop_back();
}

// Call this on an unplaced slot, because it frees the shape that a placed object or compound still
// points to. The description and scale are recorded before the checks, so a shape that fails is
// not rebuilt, or its error logged, at every sync.
bool PhysicsWorld::BuildShape(ColliderSlot& s) {
    Collider& c = *s.collider;
    s.built = c.Shape();
    s.scale = c.GetTransform().LossyScale();
    s.shapeOk = false;
    // The shape goes before the mesh data, since a scaled mesh shape points into the tree held
    // there.
    s.shape.reset();
    s.mesh.reset();
    const ColliderShape& d = s.built;
    glm::vec3 as = glm::abs(s.scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            glm::vec3 he = glm::abs(d.size * s.scale) * 0.5f;
            if (he.x < 1e-6f || he.y < 1e-6f || he.z < 1e-6f) return false;
            auto box = std::make_unique<btBoxShape>(ToBt(he));
            // The margin lies inside the box and is kept to a tenth of the smallest half extent,
            // so thin boxes keep a solid core: half extent 0.1 gets 0.01, while 0.4 and up get the
            // full 0.04.
            box->setMargin(std::min(0.04f, 0.1f * std::min({he.x, he.y, he.z})));
            s.halfExtents = he;
            s.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::fabs(d.radius) * std::max({as.x, as.y, as.z});
            if (r < 1e-6f) return false;
            s.radius = r;
            s.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float other = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
            float r = std::fabs(d.radius) * other;
            float h = std::fabs(d.height) * as[axis];
            if (r < 1e-6f) return false;
            // The engine's height includes the round caps and Bullet's does not. Radius 0.5 and
            // height 2 give a half segment of 0.5, so Bullet gets height 1; a height below twice
            // the radius leaves a plain sphere.
            float half = std::max(0.0f, h * 0.5f - r);
            s.radius = r;
            s.halfSegment = half;
            s.axis = axis;
            if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, 2 * half);
            else if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, 2 * half);
            else s.shape = std::make_unique<btCapsuleShape>(r, 2 * half);
            break;
        }
        case ShapeKind::Mesh: {
            if (!d.mesh) return false;
            if (as.x < 1e-6f || as.y < 1e-6f || as.z < 1e-6f) return false;
            s.mesh = MeshDataFor(d.mesh, c);
            if (!s.mesh) return false;
            if (d.convex) {
                auto hull = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(s.mesh->vertices.data()),
                                                                static_cast<int>(s.mesh->vertices.size()),
                                                                static_cast<int>(sizeof(glm::vec3)));
                hull->setLocalScaling(ToBt(s.scale));
                hull->setMargin(0.01f);
                s.shape = std::move(hull);
            } else {
                // The scale lives in this wrapper and not in the tree, so colliders of different
                // scale can share one copy of the mesh.
                s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(s.mesh->bvh.get(), ToBt(s.scale));
            }
            break;
        }
    }
    s.shapeOk = true;
    return true;
}

std::shared_ptr<MeshData> PhysicsWorld::MeshDataFor(const std::shared_ptr<Mesh>& mesh, const Collider& owner) {
    if (auto it = meshCache.find(mesh.get()); it != meshCache.end()) {
        // The cache is keyed by address, and a new mesh can land where a freed one was, so the
        // weak reference is compared as well. The version check rejects data copied before the
        // mesh was edited.
        if (it->second.mesh.lock() == mesh && it->second.version == mesh->Version())
            if (auto data = it->second.data.lock()) return data;
    }
    // Entries do not keep their data alive; the colliders using it do. A miss is the moment when
    // dead entries are swept out.
    for (auto it = meshCache.begin(); it != meshCache.end();)
        it = it->second.data.expired() || it->second.mesh.expired() ? meshCache.erase(it) : std::next(it);

    const auto& verts = mesh->Vertices();
    const auto& tris = mesh->Triangles();
    std::string where = owner.TypeName() + " on " + ObjectName(owner) + ": mesh '" + mesh->name + "'";
    if (tris.empty() || verts.empty()) {
        Log::Error(where + " has no triangles; the collider is left out.");
        return nullptr;
    }
    if (tris.size() % 3 != 0) {
        Log::Error(where + " has " + std::to_string(tris.size()) +
                   " triangle indices, not a multiple of 3; the collider is left out.");
        return nullptr;
    }
    for (size_t i = 0; i < tris.size(); ++i)
        if (tris[i] < 0 || static_cast<size_t>(tris[i]) >= verts.size()) {
            Log::Error(where + ": triangle index " + std::to_string(tris[i]) + " at " + std::to_string(i) +
                       " is outside its " + std::to_string(verts.size()) + " vertices; the collider is left out.");
            return nullptr;
        }
    auto data = std::make_shared<MeshData>();
    data->vertices = verts;
    data->triangles = tris;
    if (mesh->UV().size() == verts.size()) data->uv = mesh->UV();
    // Bullet reads straight from these vectors without copying, so they must not be resized or
    // reassigned from here on.
    data->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(data->triangles.size() / 3), data->triangles.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(data->vertices.size()), reinterpret_cast<btScalar*>(data->vertices.data()),
        static_cast<int>(sizeof(glm::vec3)));
    data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->arrays.get(), true, true);
    meshCache[mesh.get()] = {mesh, mesh->Version(), data};
    return data;
}

void PhysicsWorld::AddObject(btCollisionObject* o, const Slot& s) {
    world->addCollisionObject(o, Layers::Bit(s.layer), -1);
    ++insertedSinceOptimize;
}

void PhysicsWorld::RemoveObject(btCollisionObject* o) { world->removeCollisionObject(o); }

// A sleeping body does not notice that its support has gone or that something has arrived beside
// it. This wakes the dynamic bodies whose boxes come within 0.1 of the object's; it needs the
// object's shape to be still alive.
void PhysicsWorld::WakeAround(const btCollisionObject* o) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    btVector3 pad(0.1f, 0.1f, 0.1f);
    mn -= pad;
    mx += pad;
    for (auto& b : bodies) {
        if (!b->body || !b->inWorld || b->kinematic || b->body->isActive()) continue;
        btVector3 bmn, bmx;
        b->body->getAabb(bmn, bmx);
        if (TestAabbAgainstAabb2(mn, mx, bmn, bmx)) b->body->activate(true);
    }
}

void PhysicsWorld::Place(ColliderSlot& s) {
    if (!s.shapeOk || s.placed) return;
    Collider& c = *s.collider;
    Transform& t = c.GetTransform();
    BodySlot* body = FindBody(c);
    s.trigger = c.isTrigger;
    s.layer = c.GetGameObject().Layer();
    s.version = t.Version();
    s.pose = ColliderPose(c);
    s.placed = true;
    // Collision flags belong to a whole object, so a trigger cannot be a compound child among
    // solids and takes the path below even when it has a body.
    if (body && !s.trigger) {
        s.body = body;
        s.local = BodyFrame(*body->rb).inverse() * s.pose;
        body->solids.push_back(&s);
        if (s.built.kind == ShapeKind::Mesh && !s.built.convex && !body->rb->isKinematic)
            Log::Warning("MeshCollider on " + ObjectName(c) +
                         " is concave on a dynamic Rigidbody and will not rest on other meshes; set convex.");
        RebuildBody(*body);
        return;
    }
    s.body = body;
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(s.pose);
    s.object->setInterpolationWorldTransform(s.pose);
    // Cast to Slot before it becomes a void pointer, because SlotOfObject casts back to exactly
    // that type.
    s.object->setUserPointer(static_cast<Slot*>(&s));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    s.object->setCollisionFlags(flags);
    if (body) {
        s.local = BodyFrame(*body->rb).inverse() * s.pose;
        body->triggers.push_back(&s);
    }
    AddObject(s.object.get(), s);
    // A static object can sleep, as it is moved and refreshed by hand. A trigger has to stay
    // active: Bullet skips pairs in which both sides are inactive, so it would otherwise miss a
    // sleeping body.
    s.object->forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (!s.trigger) WakeAround(s.object.get());
}

// Undoes Place but keeps the shape, so the slot can be placed again at once. Sleeping bodies
// nearby are woken after the object has left the world, while its shape and pose can still be
// read.
void PhysicsWorld::Unplace(ColliderSlot& s) {
    if (!s.placed) return;
    s.placed = false;
    BodySlot* body = s.body;
    s.body = nullptr;
    if (s.object) {
        RemoveObject(s.object.get());
        if (!s.trigger) WakeAround(s.object.get());
        s.object.reset();
        if (body) std::erase(body->triggers, &s);
        return;
    }
    if (body) {
        std::erase(body->solids, &s);
        s.childIndex = -1;
        RebuildBody(*body);
    }
}

// Does the least that the change calls for: a new description or scale rebuilds the shape, a new
// trigger flag, layer or body places it again, and a plain move updates the pose. The parent
// search is made just for a moved collider; ReattachAll covers changes among the bodies.
void PhysicsWorld::SyncCollider(ColliderSlot& s) {
    Collider& c = *s.collider;
    Transform& t = c.GetTransform();
    bool moved = t.Version() != s.version;
    ColliderShape desc = c.Shape();
    glm::vec3 scale = moved ? t.LossyScale() : s.scale;
    if (!(desc == s.built) || scale != s.scale) {
        Unplace(s);
        if (BuildShape(s)) Place(s);
        return;
    }
    if (!s.shapeOk) return;
    if (c.isTrigger != s.trigger || c.GetGameObject().Layer() != s.layer || (moved && FindBody(c) != s.body)) {
        Unplace(s);
        Place(s);
        return;
    }
    if (!moved) return;
    s.version = t.Version();
    s.pose = ColliderPose(c);
    if (s.body) {
        btTransform local = BodyFrame(*s.body->rb).inverse() * s.pose;
        // When an object moves as a whole, its collider has a new world pose but the same place
        // within the body. Stopping here avoids touching the compound and waking the body for
        // nothing.
        if (SameTransform(local, s.local)) return;
        s.local = local;
        if (s.childIndex >= 0) {
            s.body->compound->updateChildTransform(s.childIndex, local, true);
            if (s.body->inWorld) world->updateSingleAabb(s.body->body.get());
            if (!s.body->kinematic) s.body->body->activate(true);
            return;
        }
    }
    if (s.object) {
        // Done on both sides of the move: first for bodies that rested on the old place, then for
        // those now touched at the new one.
        if (!s.trigger) WakeAround(s.object.get());
        s.object->setWorldTransform(s.pose);
        world->updateSingleAabb(s.object.get());
        if (!s.trigger) WakeAround(s.object.get());
    }
}

void PhysicsWorld::ReattachAll() {
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderSlot& s = *colliders[i];
        if (!s.placed) continue;
        if (FindBody(*s.collider) != s.body) {
            Unplace(s);
            Place(s);
        }
    }
}

// Taking an object out of the world drops its cached pairs, and adding it back makes Bullet ask
// PairFilter afresh. Colliders inside a compound have no object of their own, so they are covered
// by rebuilding their bodies.
void PhysicsWorld::RefilterAll() {
    for (auto& s : colliders)
        if (s->object && s->placed) {
            RemoveObject(s->object.get());
            AddObject(s->object.get(), *s);
            s->object->forceActivationState(s->trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        }
    for (auto& b : bodies) RebuildBody(*b);
}

}  // namespace engine
