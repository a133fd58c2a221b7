#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class ParticleSystem;

// Steps every enabled particle system of the runtime after Update with the frame's game delta,
// then delivers their collision moments, so that handlers see the whole step's records.
class ParticleSimulation final : public EngineSystem {
public:
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

    void AfterUpdate() override;
    // One step of dt game seconds for every active system, then their collision moments.
    void Step(float dt);

private:
    std::vector<Ref<ParticleSystem>> systems;
    std::vector<ParticleSystem*> stepping;  // reused per step
};

}  // namespace engine
