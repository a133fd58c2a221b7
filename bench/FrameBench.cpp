#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/world/Camera.h"
#include "engine/world/FirstPersonController.h"
#include "game/CleanableObject.h"
#include "game/GameTypes.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"
#include "game/WaterSprayBtn.h"
#include "kit/KitTypes.h"

// The replacement operators below pair malloc with free by design; GCC sees only new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// A counting allocator: while a frame is being counted, every allocation keeps the return
// addresses of its callers, so that it can be put down to the code that asked for it.
namespace {
constexpr int kDepth = 24;
constexpr int kKept = 4096;
struct Allocation {
    void* frames[kDepth];
    int depth;
};
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
Allocation kept[kKept];
thread_local bool inside = false;

void Note() {
    if (!counting.load(std::memory_order_relaxed) || inside) return;
    inside = true;
    long n = allocations.fetch_add(1, std::memory_order_relaxed);
    if (n < kKept) kept[n].depth = backtrace(kept[n].frames, kDepth);
    inside = false;
}
}  // namespace

void* operator new(std::size_t size) {
    Note();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    Note();
    auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The layer of the first caller of ours above the allocation: "engine", "kit", "game" or "other".
std::string LayerOf(const Allocation& a, std::string* where) {
    for (int i = 1; i < a.depth; ++i) {
        Dl_info info;
        if (!dladdr(a.frames[i], &info) || !info.dli_sname) continue;
        const char* name = info.dli_sname;
        for (const char* layer : {"engine", "kit", "game"}) {
            std::string tag = std::to_string(std::strlen(layer)) + layer;  // as mangled names spell a namespace
            const char* at = std::strstr(name, tag.c_str());
            if (at && at - name <= 4) {
                int status = 0;
                char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
                *where = status == 0 && plain ? plain : name;
                std::free(plain);
                return layer;
            }
        }
    }
    *where = "?";
    return "other";
}

// Counts the allocations of `frames` frames and reports them per layer; the engine's callers are
// named in the error when there are any.
void CountAllocations(benchmark::State& state, engine::Runtime& rt, int frames) {
    allocations = 0;
    counting = true;
    rt.RunFrames(frames);
    counting = false;
    long total = allocations.load();
    std::map<std::string, long> byLayer;
    std::map<std::string, long> engineCallers;
    for (long i = 0; i < std::min<long>(total, kKept); ++i) {
        std::string where;
        std::string layer = LayerOf(kept[i], &where);
        ++byLayer[layer];
        if (layer == "engine") ++engineCallers[where];
    }
    state.counters["allocsPerFrame"] = static_cast<double>(total) / frames;
    state.counters["engineAllocsPerFrame"] = static_cast<double>(byLayer["engine"]) / frames;
    if (!engineCallers.empty()) {
        std::string list;
        for (auto& [who, n] : engineCallers) list += "\n  " + std::to_string(n) + " x " + who;
        engine::Log::SetEcho(true);
        engine::Log::Error("Engine allocations in steady frames:" + list);
    }
}

void SwitchOnWithParents(engine::GameObject& o) {
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) t->GetGameObject().SetActive(true);
}

struct Level {
    engine::Runtime rt;
    game::TaskSystemHandler* tasks = nullptr;
    game::WaterSprayBtn* spray = nullptr;
    engine::Camera* camera = nullptr;
    game::CleanableObject* target = nullptr;
    std::vector<engine::ParticleSystem*> systems;
    std::string error;

    // "Crime Scene" straight at the tasks of the first job, the mop chosen on the wheel, standing
    // in front of the job's first dirty surface and looking at it.
    Level() {
        engine::Log::SetEcho(false);
        engine::RegisterTypes();
        kit::RegisterTypes();
        game::RegisterTypes();
        if (!engine::SceneLoader::LoadBuildList(rt)) {
            error = "no build list";
            return;
        }
        rt.LoadScene("Crime Scene");
        rt.RunFrames(2);
        auto taskList = rt.FindObjectsOfType<game::TaskSystemHandler>(true);
        auto huds = rt.FindObjectsOfType<game::UIHandler>(true);
        auto rays = rt.FindObjectsOfType<game::RaycastHandler>(true);
        auto wheels = rt.FindObjectsOfType<game::RadialMenu>(true);
        auto sprays = rt.FindObjectsOfType<game::WaterSprayBtn>(true);
        if (taskList.empty() || huds.empty() || rays.empty() || wheels.empty() || sprays.empty()) {
            error = "the level lacks a task system, HUD, gaze ray, wheel or spray button";
            return;
        }
        tasks = taskList.front();
        SwitchOnWithParents(tasks->GetGameObject());
        SwitchOnWithParents(huds.front()->GetGameObject());
        SwitchOnWithParents(rays.front()->GetGameObject());
        SwitchOnWithParents(wheels.front()->GetGameObject());
        rt.RunFrames(2);
        wheels.front()->Broom();
        spray = sprays.front();
        spray->fillSpeed = 0;  // the gauge never runs dry while measuring
        camera = rays.front()->playerCamera.Get();
        if (auto* cleaning = tasks->cleaningTaskHandler.Get())
            for (auto& c : cleaning->cleanableObjects)
                if (c && c->GetGameObject().ActiveInHierarchy()) {
                    target = c.Get();
                    break;
                }
        if (!camera || !target) {
            error = "no camera or no dirty surface in the job";
            return;
        }
        auto* walker = camera->GetGameObject().GetComponentInParent<engine::FirstPersonController>();
        engine::Transform* body = walker ? &walker->GetTransform() : &camera->GetTransform();
        glm::vec3 surface = target->GetTransform().Position();
        body->SetPosition(glm::vec3(surface.x, body->Position().y, surface.z - 2.0f));
        rt.RunFrames(1);
        camera->GetTransform().LookAt(surface);
        for (auto& p : spray->waterParticles) systems.push_back(p.Get());
        for (auto& p : spray->waterParticles1) systems.push_back(p.Get());
    }
    int LiveParticles() const {
        int live = 0;
        for (auto* p : systems)
            if (p) live += p->ParticleCount();
        return live;
    }
};

// One frame of "Crime Scene" with the spray held on a dirty surface: the gaze ray, the wheel, the
// gauge, 500 live water particles, cleaning and the HUD.
void BM_LevelFrameWithSpray(benchmark::State& state) {
    Level level;
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    level.spray->isButtonHeld = true;
    for (auto* p : level.systems)
        if (p) {  // enough water for 500 live drops
            p->maxParticles = 500;
            p->emission.rateOverTime = 5000;
            p->startLifetime = 5;
        }
    const float dirtBefore = level.target->CalculateRemainingDirt();
    level.rt.RunFrames(120);
    int live = level.LiveParticles();
    CountAllocations(state, level.rt, 60);
    for (auto _ : state) level.rt.Frame();
    state.counters["liveParticles"] = live;
    // The spray really washes, and the dirt the surface keeps is the dirt of its colours.
    const float dirtAfter = level.target->CalculateRemainingDirt();
    state.counters["dirtBefore"] = dirtBefore;
    state.counters["dirtAfter"] = dirtAfter;
    if (!(dirtAfter < dirtBefore)) state.SkipWithError("the spray washed nothing off the surface");
    else if (level.target->remainingDirt != dirtAfter) state.SkipWithError("the recorded dirt is not the surface's");
    else if (live < 400) state.SkipWithError("fewer than 400 drops in the air");
}
BENCHMARK(BM_LevelFrameWithSpray)->Unit(benchmark::kMicrosecond);

// One steady frame of the same level with the spray let go: the player looks at the surface.
void BM_LevelFrameSteady(benchmark::State& state) {
    Level level;
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    level.rt.RunFrames(300);  // the water has settled, every start-up routine has run
    CountAllocations(state, level.rt, 60);
    for (auto _ : state) level.rt.Frame();
}
BENCHMARK(BM_LevelFrameSteady)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
