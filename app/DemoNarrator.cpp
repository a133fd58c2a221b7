/*
 * Start logs the active scene and, when a next scene is named, raises a stored run count and sets
 * two independent timers going: a delayed call on game time, and a coroutine on real time that
 * ends by loading that scene.
 */
#include "app/DemoNarrator.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"

namespace app {
using engine::Log;

void DemoNarrator::Start() {
    Log::Info("demo: scene '" + engine::SceneManager::GetActiveScene().name + "' is active");
    if (nextScene.empty()) return;
    int runs = engine::Settings::GetInt("DemoRuns") + 1;
    engine::Settings::SetInt("DemoRuns", runs);
    Log::Info("demo: stored setting DemoRuns is now " + std::to_string(runs));
    Invoke("Announce", announceAfter);
    StartCoroutine(Tick());
}

void DemoNarrator::Announce() {
    Log::Info("demo: delayed call ran at " + std::to_string(engine::Time::GameTime()).substr(0, 4) + " game seconds");
}

engine::Routine DemoNarrator::Tick() {
    co_await engine::WaitForSecondsRealtime{1.0f};
    Log::Info("demo: routine waited 1 real second");
    // One second has already passed above, so the default leaveAfter of 3 waits 2 more here.
    co_await engine::WaitForSecondsRealtime{leaveAfter - 1.0f};
    Log::Info("demo: loading scene '" + nextScene + "'");
    engine::SceneManager::LoadScene(nextScene);
}

}  // namespace app
