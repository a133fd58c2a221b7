#include <benchmark/benchmark.h>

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

namespace {

void SwitchOnWithParents(engine::GameObject& o) {
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) t->GetGameObject().SetActive(true);
}

// One frame of "Crime Scene" with the mop chosen on the wheel and the spray held on a dirty
// surface: the gaze ray, the wheel, the gauge, 500 live water particles, cleaning and the HUD.
void BM_LevelFrameWithSpray(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    kit::RegisterTypes();
    game::RegisterTypes();
    engine::Runtime rt;
    if (!engine::SceneLoader::LoadBuildList(rt)) {
        state.SkipWithError("no build list");
        return;
    }
    rt.LoadScene("Crime Scene");
    rt.RunFrames(2);

    // Straight to the tasks of the first job: its task system, the HUD and the wheel.
    auto tasks = rt.FindObjectsOfType<game::TaskSystemHandler>(true);
    auto huds = rt.FindObjectsOfType<game::UIHandler>(true);
    auto rays = rt.FindObjectsOfType<game::RaycastHandler>(true);
    auto wheels = rt.FindObjectsOfType<game::RadialMenu>(true);
    auto sprays = rt.FindObjectsOfType<game::WaterSprayBtn>(true);
    if (tasks.empty() || huds.empty() || rays.empty() || wheels.empty() || sprays.empty()) {
        state.SkipWithError("the level lacks a task system, HUD, gaze ray, wheel or spray button");
        return;
    }
    SwitchOnWithParents(tasks.front()->GetGameObject());
    SwitchOnWithParents(huds.front()->GetGameObject());
    SwitchOnWithParents(rays.front()->GetGameObject());
    SwitchOnWithParents(wheels.front()->GetGameObject());
    rt.RunFrames(2);
    wheels.front()->Broom();
    game::WaterSprayBtn& spray = *sprays.front();
    spray.fillSpeed = 0;  // the gauge never runs dry while measuring
    spray.isButtonHeld = true;

    // Stand in front of the first dirty surface of that job and aim the camera at it.
    engine::Camera* camera = rays.front()->playerCamera.Get();
    game::CleanableObject* target = nullptr;
    if (auto* cleaning = tasks.front()->cleaningTaskHandler.Get())
        for (auto& c : cleaning->cleanableObjects)
            if (c && c->GetGameObject().ActiveInHierarchy()) {
                target = c.Get();
                break;
            }
    if (!camera || !target) {
        state.SkipWithError("no camera or no dirty surface in the job");
        return;
    }
    auto* walker = camera->GetGameObject().GetComponentInParent<engine::FirstPersonController>();
    engine::Transform* body = walker ? &walker->GetTransform() : &camera->GetTransform();
    glm::vec3 surface = target->GetTransform().Position();
    body->SetPosition(glm::vec3(surface.x, body->Position().y, surface.z - 2.0f));
    rt.RunFrames(1);
    camera->GetTransform().LookAt(surface);
    // Enough water for 500 live drops.
    std::vector<engine::ParticleSystem*> systems;
    for (auto& p : spray.waterParticles) systems.push_back(p.Get());
    for (auto& p : spray.waterParticles1) systems.push_back(p.Get());
    for (auto* p : systems)
        if (p) {
            p->maxParticles = 500;
            p->emission.rateOverTime = 5000;
            p->startLifetime = 5;
        }
    const float dirtBefore = target->CalculateRemainingDirt();
    rt.RunFrames(120);
    int live = 0;
    for (auto* p : systems)
        if (p) live += p->ParticleCount();
    for (auto _ : state) rt.Frame();
    state.counters["liveParticles"] = live;
    // The spray really washes: the surface's dirt before and after.
    state.counters["dirtBefore"] = dirtBefore;
    state.counters["dirtAfter"] = target->CalculateRemainingDirt();
}
BENCHMARK(BM_LevelFrameWithSpray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
