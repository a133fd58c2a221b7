/*
 * Keeps a Bullet body and its Rigidbody component in agreement. The body slot caches the values
 * last exchanged with Bullet, so a field that differs from its cached copy, or a transform with a
 * newer version, counts as a change to push. SyncBody pushes fields first, then pose, velocities
 * and pending forces; WriteBack reads the results and refreshes the caches. Changes of mass,
 * layer, kinematic state or centre of mass go through RebuildBody, which removes the body from the
 * world and adds it again.
 */
#include "engine/world/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/world/Collider.h"
#include "engine/world/PhysicsSlots.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/VehicleController.h"

// The rigid bodies of the physics world: made, rebuilt, fed from their components before a step
// and written back after it.
namespace engine {
using namespace detail;

namespace {

std::string ObjectName(const Component& c) { return "'" + c.GetGameObject().Name() + "'"; }

// Bullet multiplies velocity by (1 - damping)^dt, so 1 - exp(-drag) makes it decay as exp(-drag *
// t) whatever the step length. Drag 1 gives about 0.63; zero or negative drag gives 0.
float Damping(float perSecond) { return std::clamp(1.0f - std::exp(-std::max(perSecond, 0.0f)), 0.0f, 1.0f); }

}  // namespace

void PhysicsWorld::CreateBody(Rigidbody& rb) {
    auto owned = std::make_unique<BodySlot>();
    BodySlot* b = owned.get();
    b->rb = &rb;
    b->index = bodies.size();
    bodies.push_back(std::move(owned));
    rb.slot = b;
    if (!(rb.mass > 0)) Log::Warning("Rigidbody on " + ObjectName(rb) + ": mass must be above 0; using 0.0001.");
    b->compound = std::make_unique<btCompoundShape>(true);
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->empty.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(static_cast<Slot*>(b));
    b->mass = std::max(rb.mass, 1e-4f);
    b->kinematic = rb.isKinematic;
    b->gravity = rb.useGravity;
    b->centerOfMass = rb.centerOfMass;
    b->layer = rb.GetGameObject().Layer();
    btTransform frame = BodyFrame(rb);
    b->body->setWorldTransform(frame);
    b->body->setInterpolationWorldTransform(frame);
    b->version = rb.GetTransform().Version();
    b->velocity = rb.velocity;
    b->angularVelocity = rb.angularVelocity;
    RebuildBody(*b);
    if (!b->kinematic) {
        b->body->setLinearVelocity(ToBt(rb.velocity));
        b->body->setAngularVelocity(ToBt(rb.angularVelocity));
    }
    ApplyBodyFields(*b);
    bodiesChanged = true;
}

// The slot is freed by pop_back, so vehicles, colliders, the Bullet world and the component let go
// of it first. The colliders outlive the body and are placed anew at the end, once the component's
// slot is null.
void PhysicsWorld::DestroyBody(BodySlot* b) {
    for (auto& v : vehicles)
        if (VehicleController* vc = v.Get(); vc && vc->UsesBody(b->body.get())) vc->ReleaseVehicle();
    std::vector<ColliderSlot*> riders = b->solids;
    riders.insert(riders.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderSlot* s : riders) {
        if (s->object) {
            RemoveObject(s->object.get());
            s->object.reset();
        }
        s->placed = false;
        s->body = nullptr;
        s->childIndex = -1;
    }
    b->solids.clear();
    b->triggers.clear();
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    if (b->rb) b->rb->slot = nullptr;
    size_t i = b->index;
    // Swapping with the last slot removes in constant time: deleting index 1 of 4 moves the slot
    // at 3 to 1 and corrects its index, on which its own later removal depends.
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
    for (ColliderSlot* s : riders) Place(*s);
}

void PhysicsWorld::RebuildBody(BodySlot& b) {
    btRigidBody* body = b.body.get();
    // Bullet takes the collision group, and sorts bodies into static and moving, when a body is
    // added, so a new layer or kinematic state needs the body out of the world and back in.
    if (b.inWorld) world->removeRigidBody(body);
    while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    // Child i of the compound is solids[i]; Resolve relies on this order to turn a contact's child
    // index back into a collider.
    for (size_t i = 0; i < b.solids.size(); ++i) {
        b.compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
        b.solids[i]->childIndex = static_cast<int>(i);
    }
    b.compound->recalculateLocalAabb();
    body->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(b.empty.get()) : b.compound.get());
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    } else {
        // Without solids the inertia is that of a solid sphere of radius 1, 2/5 of the mass: mass
        // 10 gives 4 on each axis. Zero inertia would keep the body from turning.
        btVector3 inertia(1, 1, 1);
        if (!b.solids.empty()) b.compound->calculateLocalInertia(b.mass, inertia);
        else inertia *= 0.4f * b.mass;
        body->setCollisionFlags(flags);
        body->setMassProps(b.mass, inertia);
    }
    body->updateInertiaTensor();
    world->addRigidBody(body, Layers::Bit(b.layer), -1);
    b.inWorld = true;
    // Set after addRigidBody, which may overwrite the body's gravity with the world's.
    body->setGravity(b.gravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    if (b.kinematic) {
        body->forceActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Forced, since plain setActivationState does not leave DISABLE_DEACTIVATION, the state a
        // formerly kinematic body is in.
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
}

void PhysicsWorld::ApplyBodyFields(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    float mass = std::max(rb.mass, 1e-4f);
    int layer = rb.GetGameObject().Layer();
    bool rebuild = false;
    if (rb.isKinematic != b.kinematic || mass != b.mass || layer != b.layer) {
        if (!(rb.mass > 0) && mass != b.mass)
            Log::Warning("Rigidbody on " + ObjectName(rb) + ": mass must be above 0; using 0.0001.");
        b.kinematic = rb.isKinematic;
        b.mass = mass;
        b.layer = layer;
        rebuild = true;
    }
    // Bullet puts a body's origin at its centre of mass, so a new centre moves the frame. The
    // recomputed local poses cancel that shift and keep the colliders in place; the compound still
    // holds the old ones, hence the rebuild.
    if (rb.centerOfMass != b.centerOfMass) {
        b.centerOfMass = rb.centerOfMass;
        btTransform frame = BodyFrame(rb);
        for (ColliderSlot* s : b.solids) s->local = frame.inverse() * s->pose;
        for (ColliderSlot* s : b.triggers) s->local = frame.inverse() * s->pose;
        body->setWorldTransform(frame);
        body->setInterpolationWorldTransform(frame);
        rebuild = true;
    }
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        if (b.gravity) body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(b.gravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
        if (!b.kinematic) body->activate(true);
    }
    if (rebuild) {
        // Read before RebuildBody changes the collision flags; b.kinematic already holds the new
        // state.
        bool wasKinematic = body->isKinematicObject();
        RebuildBody(b);
        if (b.kinematic && !wasKinematic) {
            // A held body has no velocity of its own; when let go it starts from rest (or from
            // whatever velocity is set from then on).
            rb.velocity = rb.angularVelocity = glm::vec3(0.0f);
        }
        b.velocity = rb.velocity;
        b.angularVelocity = rb.angularVelocity;
        if (!b.kinematic) {
            body->setLinearVelocity(ToBt(rb.velocity));
            body->setAngularVelocity(ToBt(rb.angularVelocity));
        }
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        body->setDamping(Damping(rb.drag), Damping(rb.angularDrag));
    }
    int constraints = static_cast<int>(rb.constraints);
    if (constraints != b.constraints) {
        b.constraints = constraints;
        // A set bit locks its axis with factor 0: constraints 80 is 16 + 64, so the angular factor
        // becomes (0, 1, 0) and the body turns about y alone.
        auto on = [&](int bit) { return (constraints & bit) ? 0.0f : 1.0f; };
        body->setLinearFactor(btVector3(on(2), on(4), on(8)));
        body->setAngularFactor(btVector3(on(16), on(32), on(64)));
    }
}

void PhysicsWorld::SyncBody(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    ApplyBodyFields(b);
    Transform& t = rb.GetTransform();
    if (t.Version() != b.version) {
        b.version = t.Version();
        btTransform frame = BodyFrame(rb);
        body->setWorldTransform(frame);
        // A kinematic body keeps its old interpolation transform, from which Bullet works out the
        // velocity it moves other bodies with. A dynamic body is teleported, so both transforms
        // are set.
        if (!b.kinematic) {
            body->setInterpolationWorldTransform(frame);
            body->activate(true);
        }
        world->updateSingleAabb(body);
        for (ColliderSlot* s : b.triggers) {
            s->object->setWorldTransform(frame * s->local);
            world->updateSingleAabb(s->object.get());
        }
    }
    if (!b.kinematic) {
        if (rb.velocity != b.velocity) {
            b.velocity = rb.velocity;
            body->setLinearVelocity(ToBt(rb.velocity));
            body->activate(true);
        }
        if (rb.angularVelocity != b.angularVelocity) {
            b.angularVelocity = rb.angularVelocity;
            body->setAngularVelocity(ToBt(rb.angularVelocity));
            body->activate(true);
        }
        if (rb.pendingForce != glm::vec3(0.0f)) body->applyCentralForce(ToBt(rb.pendingForce));
        if (rb.pendingImpulse != glm::vec3(0.0f)) body->applyCentralImpulse(ToBt(rb.pendingImpulse));
        if (rb.pendingTorque != glm::vec3(0.0f)) body->applyTorque(ToBt(rb.pendingTorque));
        if (rb.pendingAngularImpulse != glm::vec3(0.0f)) body->applyTorqueImpulse(ToBt(rb.pendingAngularImpulse));
        if (rb.wakeRequested) body->activate(true);
        // Comes after the impulses and the wake request, so sleep wins and the velocity they added
        // is wiped.
        if (rb.sleepRequested) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setActivationState(ISLAND_SLEEPING);
            rb.velocity = b.velocity = glm::vec3(0.0f);
            rb.angularVelocity = b.angularVelocity = glm::vec3(0.0f);
        }
    }
    // Cleared for kinematic bodies too, so requests made in that state are dropped, not saved up.
    rb.pendingForce = rb.pendingImpulse = rb.pendingTorque = rb.pendingAngularImpulse = glm::vec3(0.0f);
    rb.wakeRequested = rb.sleepRequested = false;
}

// Kinematic bodies are skipped because their transform drives them. For a sleeping body the
// transform and its version are left alone, and just the velocities are copied.
void PhysicsWorld::WriteBack(BodySlot& b) {
    if (b.kinematic || !b.inWorld) return;
    btRigidBody* body = b.body.get();
    Rigidbody& rb = *b.rb;
    if (body->isActive()) {
        Transform& t = rb.GetTransform();
        const btTransform& f = body->getWorldTransform();
        glm::quat rot = glm::normalize(ToGlm(f.getRotation()));
        glm::vec3 com = ToGlm(f.getOrigin());
        // Turns the centre of mass back into the object's position: with centerOfMass (0, 1, 0),
        // scale 2, no rotation and the body's origin at y = 5, the object lies at y = 3.
        glm::vec3 pos = com - rot * (t.LossyScale() * rb.centerOfMass);
        t.SetPositionAndRotation(pos, rot);
        // Without this, the next SyncBody would take this write for a move made from outside and
        // push the pose back in.
        b.version = t.Version();
        for (ColliderSlot* s : b.solids) {
            s->version = s->collider->GetTransform().Version();
            s->pose = f * s->local;
        }
        for (ColliderSlot* s : b.triggers) {
            s->version = s->collider->GetTransform().Version();
            s->pose = f * s->local;
        }
    }
    rb.velocity = b.velocity = ToGlm(body->getLinearVelocity());
    rb.angularVelocity = b.angularVelocity = ToGlm(body->getAngularVelocity());
}

}  // namespace engine
