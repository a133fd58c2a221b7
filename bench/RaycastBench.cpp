// Ray casts against a world of 1,000 colliders, one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Primitives.h"
#include "engine/world/BoxCollider.h"
#include "engine/world/CapsuleCollider.h"
#include "engine/world/MeshCollider.h"
#include "engine/world/Physics.h"
#include "engine/world/SphereCollider.h"

namespace {

using namespace engine;

struct RayWorld {
    std::unique_ptr<Runtime> runtime;
    std::vector<glm::vec3> origins, directions;

    // `meshes` of the 1,000 colliders are triangle meshes (spheres of 24 x 16), the rest primitives.
    explicit RayWorld(int meshes) {
        Log::SetEcho(false);
        runtime = std::make_unique<Runtime>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> spread(-50, 50), height(0, 10), size(0.2f, 2.0f), turn(0, 360);
        auto sphereMesh = Primitives::Sphere();
        for (int i = 0; i < 1000; ++i) {
            GameObject* o = GameObject::Create("C" + std::to_string(i));
            o->GetTransform().SetPosition({spread(rng), height(rng), spread(rng)});
            o->GetTransform().SetEulerAngles({turn(rng), turn(rng), 0});
            if (i < meshes) {
                o->GetTransform().SetLocalScale(glm::vec3(size(rng)));
                o->AddComponent<MeshCollider>()->sharedMesh = sphereMesh;
            } else if (i % 3 == 0) {
                o->AddComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
            } else if (i % 3 == 1) {
                o->AddComponent<SphereCollider>()->radius = size(rng) * 0.5f;
            } else {
                auto* c = o->AddComponent<CapsuleCollider>();
                c->radius = size(rng) * 0.3f;
                c->height = size(rng) * 2;
            }
        }
        runtime->RunFrames(1);
        // Rays like a gaze or a spray: from eye height across the room, 20 m long.
        std::uniform_real_distribution<float> angle(0, 6.2831853f), pitch(-0.3f, 0.3f);
        for (int i = 0; i < 4096; ++i) {
            origins.push_back({spread(rng), 1.6f, spread(rng)});
            float a = angle(rng), p = pitch(rng);
            directions.push_back({std::cos(a) * std::cos(p), std::sin(p), std::sin(a) * std::cos(p)});
        }
    }
};

void Rays(benchmark::State& state, int meshes) {
    RayWorld w(meshes);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::Raycast(w.origins[i & 4095], w.directions[i & 4095], hit, 20.0f) ? 1 : 0;
        ++i;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hitShare"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(i, 1));
}

void BM_RaycastPrimitives(benchmark::State& state) { Rays(state, 0); }
void BM_RaycastWithMeshes(benchmark::State& state) { Rays(state, 100); }

}  // namespace

BENCHMARK(BM_RaycastPrimitives);
BENCHMARK(BM_RaycastWithMeshes);
BENCHMARK_MAIN();
