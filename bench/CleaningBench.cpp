#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "game/CleanableObject.h"
#include "game/GameTypes.h"
#include "tests/game/cleaning/StraightCleaning.h"

namespace {

constexpr int kHits = 4096;

// A 20,000-vertex floor of 20 x 10 units (0.1 apart), dirty, and a fixed run of hits on it.
struct Floor {
    std::unique_ptr<engine::Runtime> runtime;
    game::CleanableObject* cleanable = nullptr;
    std::vector<glm::vec3> hits;

    Floor() {
        engine::Log::SetEcho(false);
        engine::RegisterTypes();
        game::RegisterTypes();
        runtime = std::make_unique<engine::Runtime>();
        auto* o = engine::GameObject::Create("Floor");
        o->GetTransform().SetPosition({3, 0, -2});
        o->GetTransform().SetEulerAngles({0, 30, 0});
        o->GetTransform().SetLocalScale({20, 1, 10});
        o->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Plane(199, 99);
        cleanable = o->AddComponent<game::CleanableObject>();
        runtime->Frame();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        for (int i = 0; i < kHits; ++i) hits.push_back(o->GetTransform().TransformPoint({u(rng), 0.02f * u(rng), u(rng)}));
    }
};

// The plain form of one hit: every vertex read, transformed and measured.
void BM_UpdateVertexColors_Straight(benchmark::State& state) {
    Floor floor;
    std::vector<glm::vec4> colors = floor.cleanable->vertexColors;
    engine::Mesh mesh(*floor.cleanable->mesh);
    const engine::Transform& t = floor.cleanable->GetTransform();
    size_t i = 0;
    for (auto _ : state) {
        float dirt = cleaningtest::StraightUpdateVertexColors(colors, mesh, t, floor.hits[i++ % kHits]);
        benchmark::DoNotOptimize(dirt);
    }
    state.counters["vertices"] = static_cast<double>(colors.size());
}
BENCHMARK(BM_UpdateVertexColors_Straight)->Unit(benchmark::kMicrosecond);

// The program's form: cached world positions in a grid, only the cells near the hit visited.
// Before timing, a run of hits on both forms must give the same colours and the same dirt.
void BM_UpdateVertexColors_Program(benchmark::State& state) {
    {
        Floor check;
        std::vector<glm::vec4> plain = check.cleanable->vertexColors;
        engine::Mesh mesh(*check.cleanable->mesh);
        for (int h = 0; h < 512; ++h) {
            const glm::vec3& p = check.hits[static_cast<size_t>(h)];
            float expected = cleaningtest::StraightUpdateVertexColors(plain, mesh, check.cleanable->GetTransform(), p);
            check.cleanable->UpdateVertexColors(p);
            if (check.cleanable->vertexColors != plain) {
                state.SkipWithError(("colours differ after hit " + std::to_string(h)).c_str());
                return;
            }
            float got = check.cleanable->remainingDirt;
            if (!(std::abs(got - expected) <= 1e-5f * std::abs(expected))) {
                state.SkipWithError(("dirt " + std::to_string(got) + " against " + std::to_string(expected) +
                                     " after hit " + std::to_string(h))
                                        .c_str());
                return;
            }
        }
    }
    Floor floor;
    size_t i = 0;
    for (auto _ : state) {
        floor.cleanable->UpdateVertexColors(floor.hits[i++ % kHits]);
        benchmark::DoNotOptimize(floor.cleanable->remainingDirt);
    }
    state.counters["vertices"] = static_cast<double>(floor.cleanable->vertexLength);
}
BENCHMARK(BM_UpdateVertexColors_Program)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
