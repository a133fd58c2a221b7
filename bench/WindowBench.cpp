#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshFilter.h"
#include "engine/window/GlApi.h"
#include "engine/window/Window.h"
#include "engine/world/Camera.h"
#include "engine/world/FirstPersonController.h"
#include "game/CleanableObject.h"
#include "game/CleaningTaskHandler.h"
#include "game/GameTypes.h"
#include "game/RadialMenu.h"
#include "game/RaycastHandler.h"
#include "game/TaskSystemHandler.h"
#include "game/UIHandler.h"
#include "game/WaterSprayBtn.h"
#include "kit/KitTypes.h"

namespace {
using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process (the GL driver's rasterising threads included), ms.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

template <class T>
T* First(engine::Runtime& rt) {
    auto all = rt.FindObjectsOfType<T>(true);
    if (all.empty()) return nullptr;
    for (engine::Transform* t = &all.front()->GetTransform(); t; t = t->Parent()) t->GetGameObject().SetActive(true);
    return all.front();
}

// The busy frame of the level drawn in a 1280 x 720 window (the HUD laid out on the canvas the
// program gives that window, as a person sees it): the first job's tasks with the HUD,
// the mop chosen, the spray held on a dirty surface in view (500 live drops washing it). Each
// iteration is one engine frame and its drawing (finished on the GPU); the counters give the
// median and 99th percentile of the whole, the share spent drawing, and what the washed mesh sent
// to the GPU per frame against its whole colour list.
void BM_WindowBusyLevelFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    kit::RegisterTypes();
    game::RegisterTypes();
    engine::RuntimeOptions ro;
    ro.screenSize = engine::Window::CanvasSize({1280, 720});
    engine::Runtime rt(ro);
    engine::WindowOptions wo;
    wo.size = {1280, 720};
    wo.hidden = true;
    wo.feedInput = false;
    std::string error;
    auto window = engine::Window::Open(wo, error);
    if (!window) {
        state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
        return;
    }
    if (!engine::SceneLoader::LoadBuildList(rt)) {
        state.SkipWithError("no build list");
        return;
    }
    rt.LoadScene("Crime Scene");
    rt.RunFrames(2);
    auto* tasks = First<game::TaskSystemHandler>(rt);
    auto* hud = First<game::UIHandler>(rt);
    auto* ray = First<game::RaycastHandler>(rt);
    auto* wheel = First<game::RadialMenu>(rt);
    auto* spray = First<game::WaterSprayBtn>(rt);
    if (!tasks || !hud || !ray || !wheel || !spray || !tasks->cleaningTaskHandler || !ray->playerCamera) {
        state.SkipWithError("the level lacks its task system, HUD, gaze ray, wheel or spray");
        return;
    }
    // The job is taken: the mail screen is gone, as after its OK.
    if (engine::GameObject* mail = rt.Find("MailScreen")) mail->SetActive(false);
    rt.RunFrames(2);
    wheel->Broom();
    spray->fillSpeed = 0;  // the gauge never runs dry while measuring
    spray->isButtonHeld = true;
    game::CleanableObject* target = nullptr;
    for (auto& c : tasks->cleaningTaskHandler->cleanableObjects)
        if (c && c->GetGameObject().ActiveInHierarchy()) target = target ? target : c.Get();
    engine::Camera* camera = ray->playerCamera.Get();
    if (!target) {
        state.SkipWithError("no dirty surface in the job");
        return;
    }
    auto* walker = camera->GetGameObject().GetComponentInParent<engine::FirstPersonController>();
    engine::Transform& body = walker ? walker->GetTransform() : camera->GetTransform();
    glm::vec3 surface = target->GetTransform().Position();
    body.SetPosition({surface.x, body.Position().y, surface.z - 2.0f});
    rt.RunFrames(1);
    camera->GetTransform().LookAt(surface);
    for (auto* list : {&spray->waterParticles, &spray->waterParticles1})
        for (auto& p : *list)
            if (p) {
                p->maxParticles = 500;
                p->emission.rateOverTime = 5000;
                p->startLifetime = 5;
            }
    for (int i = 0; i < 60; ++i) {
        rt.Frame();
        window->Draw(rt);
    }
    const engine::Mesh* washed = target->GetGameObject().GetComponent<engine::MeshFilter>()->sharedMesh.get();

    std::vector<double> total, drawing;
    double colorBytes = 0, colorFrames = 0;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        auto start = Clock::now();
        rt.Frame();
        auto engineDone = Clock::now();
        window->Draw(rt);
        glFinish();
        auto end = Clock::now();
        total.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        drawing.push_back(std::chrono::duration<double, std::milli>(end - engineDone).count());
        if (const engine::GpuMesh* gpu = window->Scene().Meshes().Find(washed)) {
            colorBytes += static_cast<double>(gpu->lastFrame.colorBytes);
            colorFrames += gpu->lastFrame.colorUploads > 0 ? 1 : 0;
        }
    }
    const double cpuMs = ProcessCpuMs() - cpuBefore;
    double sumTotal = 0, sumDrawing = 0;
    for (size_t i = 0; i < total.size(); ++i) {
        sumTotal += total[i];
        sumDrawing += drawing[i];
    }
    state.counters["median_ms"] = Percentile(total, 0.5);
    state.counters["p99_ms"] = Percentile(total, 0.99);
    state.counters["drawing_share"] = sumTotal > 0 ? sumDrawing / sumTotal : 0;
    state.counters["engine_median_ms"] = Percentile([&] {
        std::vector<double> e(total.size());
        for (size_t i = 0; i < e.size(); ++i) e[i] = total[i] - drawing[i];
        return e;
    }(), 0.5);
    // The work of a frame whatever else runs on the machine: on a loaded machine the frame time
    // grows with the wait for cores, this does not.
    state.counters["cpu_ms_per_frame_all_threads"] = total.empty() ? 0 : cpuMs / static_cast<double>(total.size());
    state.counters["particles"] = window->Scene().Stats().particles;
    state.counters["mesh_draws"] = window->Scene().Stats().meshDraws;
    state.counters["washed_color_bytes_per_frame"] = total.empty() ? 0 : colorBytes / static_cast<double>(total.size());
    state.counters["washed_whole_color_bytes"] = static_cast<double>(washed->VertexCount()) * sizeof(glm::vec4);
    state.counters["washed_upload_frames_share"] = total.empty() ? 0 : colorFrames / static_cast<double>(total.size());
    state.counters["dirt_left"] = target->CalculateRemainingDirt();
}
BENCHMARK(BM_WindowBusyLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
