#include <benchmark/benchmark.h>

#include <algorithm>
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

// Hits between two fresh coats of dirt: each timed hit lands on a new random point.
constexpr int kHitsPerCoat = 1024;

// A 20,000-vertex floor of 20 x 10 units (0.1 apart), dirty, and a source of fresh hits on it.
struct Floor {
    std::unique_ptr<engine::Runtime> runtime;
    game::CleanableObject* cleanable = nullptr;
    std::mt19937 rng{11};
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
        NewHits();
    }
    void NewHits() {
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        hits.clear();
        const engine::Transform& t = cleanable->GetTransform();
        for (int i = 0; i < kHitsPerCoat; ++i) hits.push_back(t.TransformPoint({u(rng), 0.02f * u(rng), u(rng)}));
    }
};

// What a careful plain port writes for one hit: the object's matrix taken once, the mesh's
// vertices read in place, every vertex moved to world space and measured, the colours copied
// into the mesh's own buffer and the dirt summed over every vertex. Returns the mean dirt.
float CarefulUpdateVertexColors(std::vector<glm::vec4>& colors, engine::Mesh& mesh, const glm::mat4& toWorld,
                                const glm::vec3& p) {
    const std::vector<glm::vec3>& vertices = mesh.Vertices();
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 w(toWorld * glm::vec4(vertices[i], 1.0f));
        float d = glm::distance(w, p);
        if (d < 0.5f) {
            float c = 0.2f / d;
            glm::vec4& color = colors[i];
            if (color.r < c) {
                float v = std::min(c, 1.0f);
                color = {v, v, v, 1.0f};
            }
        }
    }
    std::vector<glm::vec4>& meshColors = mesh.MutableColors();
    meshColors.assign(colors.begin(), colors.end());
    mesh.MarkColorsChanged();
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) sum += 1.0f - colors[i].r;
    return sum / static_cast<float>(n);
}

// The careful port: a fresh coat of dirt and fresh hits every kHitsPerCoat hits, out of the timing.
void BM_UpdateVertexColors_CarefulPlain(benchmark::State& state) {
    Floor floor;
    // It must agree with the straight form the tests hold the program to.
    {
        std::vector<glm::vec4> careful = floor.cleanable->vertexColors, straight = careful;
        engine::Mesh a(*floor.cleanable->mesh), b(*floor.cleanable->mesh);
        const engine::Transform& t = floor.cleanable->GetTransform();
        for (int h = 0; h < 64; ++h) {
            float x = CarefulUpdateVertexColors(careful, a, t.LocalToWorld(), floor.hits[static_cast<size_t>(h)]);
            float y = cleaningtest::StraightUpdateVertexColors(straight, b, t, floor.hits[static_cast<size_t>(h)]);
            if (careful != straight || x != y) {
                state.SkipWithError(("the careful port differs from the straight form at hit " + std::to_string(h)).c_str());
                return;
            }
        }
    }
    engine::Mesh mesh(*floor.cleanable->mesh);
    std::vector<glm::vec4> coat = floor.cleanable->vertexColors;
    std::vector<glm::vec4> colors = coat;
    const engine::Transform& t = floor.cleanable->GetTransform();
    size_t i = 0;
    for (auto _ : state) {
        if (i == floor.hits.size()) {
            state.PauseTiming();
            floor.NewHits();
            colors = coat;
            i = 0;
            state.ResumeTiming();
        }
        float dirt = CarefulUpdateVertexColors(colors, mesh, t.LocalToWorld(), floor.hits[i++]);
        benchmark::DoNotOptimize(dirt);
    }
    state.counters["vertices"] = static_cast<double>(colors.size());
}
BENCHMARK(BM_UpdateVertexColors_CarefulPlain)->Unit(benchmark::kMicrosecond);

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
        if (i == floor.hits.size()) {
            state.PauseTiming();
            floor.NewHits();
            floor.cleanable->RandomDirty();
            i = 0;
            state.ResumeTiming();
        }
        floor.cleanable->UpdateVertexColors(floor.hits[i++]);
        benchmark::DoNotOptimize(floor.cleanable->remainingDirt);
    }
    if (floor.cleanable->isCleaned) state.SkipWithError("the floor came clean while measuring");
    state.counters["vertices"] = static_cast<double>(floor.cleanable->vertexLength);
}
BENCHMARK(BM_UpdateVertexColors_Program)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
