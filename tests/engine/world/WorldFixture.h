/*
 * Gives physics tests short builders for objects, colliders, bodies, a small mesh and key input,
 * plus a component that logs trigger events as text. The builders stack: a box is a plain object
 * with a collider, a floor is a box, and a body is added afterwards to whichever object needs one.
 * Without that last call an object has no Rigidbody.
 */
#pragma once
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/Mesh.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/Collider.h"
#include "engine/world/MeshCollider.h"
#include "engine/world/Physics.h"
#include "engine/world/PhysicsWorld.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/SphereCollider.h"
#include "tests/common/SceneFixture.h"

namespace world_tests {

// Writes down the trigger moments its object receives.
class TriggerRecorder : public engine::Component {
public:
    std::vector<std::string> events;
    // The name comes from the object that holds the collider, which may be a child of the one with
    // the body: a cart's bumper is logged as "enter Left".
    void OnTriggerEnter(engine::Collider& other) override { events.push_back("enter " + other.GetGameObject().Name()); }
    void OnTriggerExit(engine::Collider& other) override { events.push_back("exit " + other.GetGameObject().Name()); }
    // Compares whole entries, so the name has to be part of the text asked for.
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

class WorldFixture : public testing_support::SceneFixture {
protected:
    engine::PhysicsWorld& World() { return runtime->System<engine::PhysicsWorld>(); }

    engine::GameObject* Object(const std::string& name, glm::vec3 position, int layer = 0) {
        auto* o = engine::GameObject::Create(name);
        o->GetTransform().SetPosition(position);
        o->SetLayer(layer);
        return o;
    }
    engine::GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0) {
        auto* o = Object(name, position, layer);
        o->AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    // A floor whose top is at y = 0.
    engine::GameObject* Floor(const std::string& name = "Floor", int layer = 0) {
        return Box(name, {0, -0.5f, 0}, {40, 1, 40}, layer);
    }
    engine::Rigidbody* Body(engine::GameObject* o, float mass = 1, bool kinematic = false) {
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        return rb;
    }
    // A unit quad in the XY plane facing -Z (towards a ray going +Z), UVs 0..1 over x and y.
    static std::shared_ptr<engine::Mesh> Quad() {
        auto m = std::make_shared<engine::Mesh>();
        m->name = "quad";
        m->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
        m->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // The order 0, 2, 1 gives the edge product (1,1,0) x (1,0,0) = (0,0,-1), which is the
        // facing towards -Z. Swapping two indices would turn that triangle round.
        m->SetTriangles({0, 2, 1, 0, 3, 2});
        return m;
    }
    static void Keys(std::set<std::string> keys) {
        // Starts from a default state, so nothing but the given keys is fed and an empty set feeds
        // no keys.
        engine::InputState s;
        s.keys = std::move(keys);
        engine::Input::Feed(s);
    }
};

}  // namespace world_tests
