#include <benchmark/benchmark.h>

#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/particles/ParticleSimulation.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/world/MeshCollider.h"

namespace {

// Reads every record of every moment, as the game's relay on a water spray does.
class RecordReader : public engine::Component {
public:
    engine::ParticleSystem* system = nullptr;
    std::vector<engine::ParticleCollisionEvent> buffer;
    long hits = 0;
    void OnParticleCollision(engine::GameObject& other) override {
        hits += system->GetCollisionEvents(other, buffer);
    }
};

// One particle step of a spray holding 500 live particles against a wall of 20 mesh colliders
// (16 x 16 subdivided planes): emission, motion, a ray per particle, records and moments.
void BM_SprayStep500Particles20Meshes(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    engine::Runtime rt;
    auto plane = engine::Primitives::Plane(16, 16);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 4; ++row) {
            auto* wall = engine::GameObject::Create("Wall");
            wall->GetTransform().SetPosition({-4.0f + 2.0f * column, -3.0f + 2.0f * row, 4.0f + 0.25f * (column % 2)});
            wall->GetTransform().SetEulerAngles({-90, 0, 0});  // facing the spray
            wall->GetTransform().SetLocalScale({2, 1, 2});
            wall->AddComponent<engine::MeshCollider>()->sharedMesh = plane;
        }

    auto* sprayObject = engine::GameObject::Create("Spray");
    auto* spray = sprayObject->AddComponent<engine::ParticleSystem>();
    spray->maxParticles = 500;
    spray->emission.rateOverTime = 60000;  // always refilled to the maximum
    spray->startSpeed = 20;
    spray->startLifetime = 5;
    spray->gravityModifier = 0.2f;
    spray->shape.angle = 35;
    spray->shape.radius = 0.5f;
    spray->collision.enabled = true;
    spray->collision.sendCollisionMessages = true;
    auto* reader = sprayObject->AddComponent<RecordReader>();
    reader->system = spray;
    reader->buffer.resize(500);
    spray->Play();
    rt.RunFrames(30);  // the stream reaches the walls

    auto& simulation = rt.System<engine::ParticleSimulation>();
    long live = 0;
    reader->hits = 0;
    for (auto _ : state) {
        simulation.Step(1.0f / 60);
        live += spray->ParticleCount();
    }
    auto steps = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(live) / steps;
    state.counters["hitsPerStep"] = static_cast<double>(reader->hits) / steps;
    if (reader->hits == 0) state.SkipWithError("the spray hit nothing");
}
BENCHMARK(BM_SprayStep500Particles20Meshes)->Unit(benchmark::kMicrosecond);

// One step of 50,000 live particles with collisions on, in front of the same wall: drops that
// bounce off it and keep flying for 5 s, most of them in the open, each with a ray per step.
void BM_Step50kLiveParticles(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    engine::Runtime rt;
    auto plane = engine::Primitives::Plane(16, 16);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 4; ++row) {
            auto* wall = engine::GameObject::Create("Wall");
            wall->GetTransform().SetPosition({-4.0f + 2.0f * column, -3.0f + 2.0f * row, 4.0f + 0.25f * (column % 2)});
            wall->GetTransform().SetEulerAngles({-90, 0, 0});
            wall->GetTransform().SetLocalScale({2, 1, 2});
            wall->AddComponent<engine::MeshCollider>()->sharedMesh = plane;
        }
    auto* spray = engine::GameObject::Create("Spray")->AddComponent<engine::ParticleSystem>();
    spray->maxParticles = 50000;
    spray->emission.rateOverTime = 60000;
    spray->startSpeed = 8;
    spray->startLifetime = 5;
    spray->gravityModifier = 0.2f;
    spray->shape.angle = 35;
    spray->shape.radius = 0.5f;
    spray->collision.enabled = true;
    spray->collision.lifetimeLoss = 0;  // drops bounce and live on
    spray->collision.dampen = 0.3f;
    spray->Play();
    rt.RunFrames(120);  // two seconds: the system is full
    auto& simulation = rt.System<engine::ParticleSimulation>();
    long live = 0;
    for (auto _ : state) {
        simulation.Step(1.0f / 60);
        live += spray->ParticleCount();
    }
    auto steps = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(live) / steps;
    if (static_cast<double>(live) / steps < 45000) state.SkipWithError("fewer than 45,000 live particles");
}
BENCHMARK(BM_Step50kLiveParticles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
