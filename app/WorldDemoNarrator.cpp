/*
 * Runs and logs a small physics demonstration. Start sets off a coroutine each for the car and the
 * player, which run side by side, while Update watches the box until it rests and the particle
 * callback reports the spray's hits. An actor whose reference is not set is left out and the
 * others go on.
 */
#include "app/WorldDemoNarrator.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/world/FirstPersonController.h"
#include "engine/world/Rigidbody.h"
#include "engine/world/VehicleController.h"

namespace app {
using engine::Log;

namespace {
std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}
std::string Where(const glm::vec3& p) { return "(" + Fixed(p.x) + ", " + Fixed(p.y) + ", " + Fixed(p.z) + ")"; }
}  // namespace

void WorldDemoNarrator::Start() {
    if (box) Log::Info("world: the box is let go at " + Where(box->GetTransform().Position()));
    if (spray) {
        spray->Play();
        Log::Info("world: the spray starts");
    }
    if (car) StartCoroutine(Drive());
    if (player) StartCoroutine(Walk());
}

void WorldDemoNarrator::Update() {
    if (!box || boxLanded) return;
    // Landed: at rest (nearly no speed) for a quarter of a second.
    if (glm::length(box->velocity) < 0.05f) {
        // A negative value means the box is not at rest. A box at the top of a bounce is slow for
        // a moment only, and the reset below restarts the count once it moves: slow since 1.20 s,
        // it is reported at 1.45 s at the earliest.
        if (restingSince < 0) restingSince = engine::Time::GameTime();
        if (engine::Time::GameTime() - restingSince >= 0.25) {
            boxLanded = true;
            Log::Info("world: the box lands and rests at " + Where(box->GetTransform().Position()) + " after " +
                      Fixed(static_cast<float>(engine::Time::GameTime())) + " s");
        }
    } else {
        restingSince = -1;
    }
}

void WorldDemoNarrator::OnParticleCollision(engine::GameObject& other) {
    ++sprayHits;
    if (sprayHits == 1) {
        // Room for one event is enough, as only the first contact point is logged.
        std::vector<engine::ParticleCollisionEvent> events(1);
        int n = spray ? spray->GetCollisionEvents(other, events) : 0;
        Log::Info("world: the spray hits '" + other.Name() + "'" + (n > 0 ? " at " + Where(events[0].intersection) : ""));
    } else if (sprayHits == 60) {
        Log::Info("world: the spray has hit '" + other.Name() + "' in 60 steps");
    }
}

engine::Routine WorldDemoNarrator::Drive() {
    glm::vec3 from = car->GetTransform().Position();
    car->StartEngine();
    car->throttleInput = 1.0f;
    Log::Info("world: the car starts its engine and drives off");
    co_await engine::WaitForSeconds{driveSeconds};
    car->throttleInput = 0.0f;
    car->brakeInput = 1.0f;
    co_await engine::WaitForSeconds{1.0f};
    // The straight distance from the starting place, braking included, not the length of the path
    // driven.
    float moved = glm::length(car->GetTransform().Position() - from);
    Log::Info("world: the car stops after " + Fixed(moved) + " m");
}

engine::Routine WorldDemoNarrator::Walk() {
    // The player walks forward (the "w" key) towards the wall ahead.
    glm::vec3 from = player->GetTransform().Position();
    engine::InputState in;
    in.keys.insert("w");
    // Counted in frames, not seconds: at 60 frames per second the key is held for 4 seconds.
    for (int i = 0; i < 240; ++i) {
        engine::Input::Feed(in);
        co_await engine::NextFrame{};
    }
    // An empty state lets go of "w", so the walk ends with the loop.
    engine::Input::Feed(engine::InputState{});
    glm::vec3 to = player->GetTransform().Position();
    Log::Info("world: the player walks " + Fixed(glm::length(to - from)) + " m and stops at the wall, at " + Where(to));
}

}  // namespace app
