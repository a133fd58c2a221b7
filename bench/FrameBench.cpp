#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/services/Services.h"
#include "engine/world/Camera.h"
#include "engine/world/FirstPersonController.h"
#include "game/CleanableObject.h"
#include "game/GameTypes.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"
#include "game/WaterSprayBtn.h"
#include "kit/AdConstants.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/KitTypes.h"

namespace {

void SwitchOnWithParents(engine::GameObject& o) {
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) t->GetGameObject().SetActive(true);
}

// "Crime Scene" with the mop chosen on the wheel and the spray held on a dirty surface: the gaze
// ray, the wheel, the gauge, 500 live water particles, cleaning and the HUD. Nothing when the scene
// lacks what it needs (the reason is in `why`).
struct SprayScene {
    game::CleanableObject* target = nullptr;
    std::vector<engine::ParticleSystem*> systems;
    float dirtBefore = 0;
};

std::optional<SprayScene> SetUpSpray(engine::Runtime& rt, std::string& why) {
    if (!engine::SceneLoader::LoadBuildList(rt)) {
        why = "no build list";
        return std::nullopt;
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
        why = "the level lacks a task system, HUD, gaze ray, wheel or spray button";
        return std::nullopt;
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
    SprayScene scene;
    engine::Camera* camera = rays.front()->playerCamera.Get();
    if (auto* cleaning = tasks.front()->cleaningTaskHandler.Get())
        for (auto& c : cleaning->cleanableObjects)
            if (c && c->GetGameObject().ActiveInHierarchy()) {
                scene.target = c.Get();
                break;
            }
    if (!camera || !scene.target) {
        why = "no camera or no dirty surface in the job";
        return std::nullopt;
    }
    auto* walker = camera->GetGameObject().GetComponentInParent<engine::FirstPersonController>();
    engine::Transform* body = walker ? &walker->GetTransform() : &camera->GetTransform();
    glm::vec3 surface = scene.target->GetTransform().Position();
    body->SetPosition(glm::vec3(surface.x, body->Position().y, surface.z - 2.0f));
    rt.RunFrames(1);
    camera->GetTransform().LookAt(surface);
    // Enough water for 500 live drops.
    for (auto& p : spray.waterParticles) scene.systems.push_back(p.Get());
    for (auto& p : spray.waterParticles1) scene.systems.push_back(p.Get());
    for (auto* p : scene.systems)
        if (p) {
            p->maxParticles = 500;
            p->emission.rateOverTime = 5000;
            p->startLifetime = 5;
        }
    scene.dirtBefore = scene.target->CalculateRemainingDirt();
    return scene;
}

void MeasureSpray(benchmark::State& state, engine::Runtime& rt, const SprayScene& scene) {
    rt.RunFrames(120);
    int live = 0;
    for (auto* p : scene.systems)
        if (p) live += p->ParticleCount();
    for (auto _ : state) rt.Frame();
    state.counters["liveParticles"] = live;
    // The spray really washes: the surface's dirt before and after.
    state.counters["dirtBefore"] = scene.dirtBefore;
    state.counters["dirtAfter"] = scene.target->CalculateRemainingDirt();
}

void RegisterAll() {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    kit::RegisterTypes();
    game::RegisterTypes();
}

// A run's services as the app makes them headless, on a mid-range phone that reports a network,
// with the analytics files in a folder of their own.
std::unique_ptr<engine::Services> OnlineServices(const std::filesystem::path& folder) {
    engine::ServicesOptions options;
    options.delivery = engine::DeliveryMode::Synchronous;
    options.analyticsFolder = folder;
    options.deviceProfile = std::filesystem::path(SCRUBLINE_ASSETS_DIR) / "devices" / "mid_range_phone.json";
    return engine::Services::Simulated(options);
}

// One frame of that scene without the ads kit.
void BM_LevelFrameWithSpray(benchmark::State& state) {
    RegisterAll();
    engine::Runtime rt;
    rt.SetServices(OnlineServices(std::filesystem::temp_directory_path() / "scrubline-bench"));
    std::string why;
    auto scene = SetUpSpray(rt, why);
    if (!scene) {
        state.SkipWithError(why.c_str());
        return;
    }
    MeasureSpray(state, rt, *scene);
}
BENCHMARK(BM_LevelFrameWithSpray)->Unit(benchmark::kMillisecond);

// The same frame with the ads kit running beside the game: the controller started online (its
// analytics manager beside it), the standard banner up and the interstitial and the static ad
// loaded, the ads SDK's callbacks delivered by the frame loop as in a headless run.
void BM_LevelFrameWithSprayAndAds(benchmark::State& state) {
    RegisterAll();
    engine::Runtime rt;
    rt.SetServices(OnlineServices(std::filesystem::temp_directory_path() / "scrubline-bench"));
    std::string why;
    auto scene = SetUpSpray(rt, why);
    if (!scene) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The probe has already found the internet: the controller goes straight on to the ads.
    kit::AdConstants::isInternetAvaialble = true;
    // Google Benchmark may call this function more than once: each call is a fresh start of the ads.
    kit::AdController::isInitialized = false;
    auto object = std::make_unique<engine::GameObject>("AdController");
    object->AddComponent<kit::CorvelindAnalysisManager>();
    auto* ads = object->AddComponent<kit::AdController>();
    ads->ANDROID_Banner = "sim-unit/banner";
    ads->ANDROID_NativeBanner = "sim-unit/native-banner";
    ads->ANDROID_Interstitial = "sim-unit/interstitial";
    ads->ANDROID_Static = "sim-unit/static";
    ads->sendAdPaidEvents = true;
    rt.AddRoot(std::move(object));
    rt.Step(1.5);  // the SDK initialised
    ads->ShowBannerAd(kit::AdController::BannerAdTypes::BANNER);
    rt.Step(8);  // the staged preload
    if (!ads->IsBannerAdAvailable() || ads->isBannerAdBeingRequested || !ads->isInterstitialLoaded ||
        !ads->isStaticAdLoaded) {
        const std::string what = std::string("not ready:") + (ads->IsBannerAdAvailable() ? "" : " no banner view") +
                                 (ads->isBannerAdBeingRequested ? " banner still loading" : "") +
                                 (ads->isInterstitialLoaded ? "" : " no interstitial") +
                                 (ads->isStaticAdLoaded ? "" : " no static ad");
        state.SkipWithError(what.c_str());
        return;
    }
    MeasureSpray(state, rt, *scene);
    state.counters["adsReady"] = 1;
}
BENCHMARK(BM_LevelFrameWithSprayAndAds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
