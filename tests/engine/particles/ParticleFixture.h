#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/common/SceneFixture.h"

namespace particletest {

// A runtime with a helper that builds a particle system ready to play.
class ParticleFixture : public testing_support::SceneFixture {
protected:
    // A system at `position` emitting straight along its forward axis, nothing random about it.
    engine::ParticleSystem* MakeSystem(const std::string& name = "Spray", glm::vec3 position = {0, 0, 0}) {
        auto* object = engine::GameObject::Create(name);
        object->GetTransform().SetPosition(position);
        auto* ps = object->AddComponent<engine::ParticleSystem>();
        ps->shape.angle = 0;
        ps->shape.radius = 0;
        ps->startLifetime = 100;
        ps->emission.rateOverTime = 0;
        return ps;
    }
};

}  // namespace particletest
