#include "engine/particles/ParticleSimulation.h"

#include <algorithm>
#include <optional>

#include "engine/particles/ParticleSystem.h"

namespace engine {

void ParticleSimulation::Add(ParticleSystem& system) {
    for (auto& s : systems)
        if (s.Get() == &system) return;
    systems.emplace_back(&system);
}

void ParticleSimulation::Remove(ParticleSystem& system) {
    std::erase_if(systems, [&](const Ref<ParticleSystem>& s) { return !s || s.Get() == &system; });
}

void ParticleSimulation::AfterUpdate() { Step(Runtime::Current().deltaTime); }

void ParticleSimulation::Step(float dt) {
    if (!(dt > 0)) return;
    std::erase_if(systems, [](const Ref<ParticleSystem>& s) { return !s; });
    stepping.clear();
    for (auto& s : systems)
        if (ParticleSystem* p = s.Get(); p && p->IsActiveAndEnabled()) stepping.push_back(p);
    // Every system steps before any handler runs, so handlers never see a half-stepped world,
    // and the world stands still meanwhile: one ray batch serves every system's collisions.
    std::optional<RayBatch> rays;
    for (ParticleSystem* p : stepping) {
        if (p->collision.enabled && !rays) rays.emplace();
        p->Step(dt, rays ? &*rays : nullptr);
    }
    for (ParticleSystem* p : stepping)
        if (IsAlive(p)) p->SendCollisionMessages();
}

}  // namespace engine
